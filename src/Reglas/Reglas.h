#pragma once
// Pure rules of the game: no scene, no I/O.
#include "Reglas/Apuesta.h"
#include "Reglas/Baraja.h"
#include "Reglas/Baza.h"
#include "Reglas/Cante.h"
#include "Reglas/Carta.h"
#include "Reglas/Mascara.h"
#include "Reglas/Mesa.h"
#include "Reglas/Resultado.h"
#include "Reglas/Azar.h"
