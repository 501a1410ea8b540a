#include "Experto/Vista.h"

#include <bit>

#include "Reglas/Apuesta.h"
#include "Reglas/Baraja.h"
#include "Reglas/Baza.h"
#include "Reglas/Cante.h"
#include "Reglas/Resultado.h"

namespace Experto {

using namespace Reglas;
using Tipo = Juego::Evento::Tipo;

namespace {

// Seat s played `carta` on the trick in play: what a card that did not follow or did not
// trump says it cannot hold. Everybody follows, trumps and overtrumps when able: a person
// by the acceptance rule, the book by its own.
void Anotar(Vista& v, int s, Carta carta) {
  const auto baza = v.publica.Baza();
  if (baza.empty()) return;
  const Palo triunfo = v.publica.Triunfo();
  const Carta w = baza[IndiceMejorCarta(baza, triunfo)].carta;
  const Palo L = baza.front().carta.palo;
  if (carta.palo == L) return;
  v.prohibidas[s] |= MascaraPalo(L);
  const bool mejorTriunfo = w.palo == triunfo;
  if (carta.palo != triunfo) {
    v.prohibidas[s] |= mejorTriunfo ? Mayores(NumeroCarta(w)) : MascaraPalo(triunfo);
  } else if (mejorTriunfo && carta.valor < w.valor) {
    v.prohibidas[s] |= Mayores(NumeroCarta(w));
  }
}

}  // namespace

Vista Plegar(std::span<const Juego::Evento> eventos, int yo, int njuegosganar, const Perfiles& perfiles) {
  Vista v;
  v.publica = Juego::VistaAsiento(yo, njuegosganar);
  v.yo = yo;
  v.perfiles = perfiles;
  bool cantoEnSuTurno = false;  // the seat to play has sung in this turn
  for (const Juego::Evento& e : eventos) {
    if (!Juego::VisiblePara(e, yo)) continue;
    ++v.eventos;
    const int s = e.asiento;
    switch (e.tipo) {
      case Tipo::cante:
        v.obligadas[s] |= Bit(Carta(e.palo, Figura::caballo)) | Bit(Carta(e.palo, Figura::rey));
        v.cantados |= static_cast<std::uint8_t>(1u << IndicePalo(e.palo));
        v.puntos[IndiceEquipo(EquipoDe(s))] += e.valor;
        v.derecho = 0;
        cantoEnSuTurno = true;
        break;
      case Tipo::carta:
        if (s != yo) {
          Anotar(v, s, e.carta);
          const bool callado = SeCanta(v.publica.Contrato()) && (v.derecho >> s & 1) && !cantoEnSuTurno &&
                               EsComputadora(perfiles[s]) && v.nsinCante < static_cast<int>(v.sinCante.size());
          if (callado)
            v.sinCante[v.nsinCante++] = {static_cast<std::int8_t>(s),
                                         static_cast<std::uint8_t>(~v.cantados & 0xF), v.jugadasPor[s]};
        }
        cantoEnSuTurno = false;
        v.jugadas |= Bit(e.carta);
        v.jugadasPor[s] |= Bit(e.carta);
        break;
      case Tipo::baza: {
        int puntos = 0;
        for (const Jugada& j : v.publica.Baza()) puntos += j.carta.valor;
        if (v.publica.Ronda() == 4) puntos += kPuntosMonte;
        v.puntos[IndiceEquipo(EquipoDe(s))] += puntos;
        for (int k = 0; k < 4; ++k) {
          const bool ganan = EquipoDe(k) == EquipoDe(s);
          const bool guarda = EsComputadora(perfiles[k]) && (v.derecho >> k & 1);
          if (ganan || guarda) v.derecho |= static_cast<std::uint8_t>(1u << k);
          else v.derecho &= static_cast<std::uint8_t>(~(1u << k));
        }
        break;
      }
      default: break;
    }
    v.publica.Aplicar(e);
    if (e.tipo == Tipo::cartasPropias) v.repartidas = MascaraDe(v.publica.Cartas());
  }
  v.mias = MascaraDe(v.publica.Cartas());
  // The face-up card stays with the dealer until played; a sung pair with its singer.
  if (v.publica.Repartido()) v.obligadas[v.publica.Repartidor()] |= Bit(v.publica.CartaTriunfo());
  for (int s = 0; s < 4; ++s) v.obligadas[s] &= ~v.jugadas;
  v.obligadas[yo] = 0;
  v.prohibidas[yo] = 0;
  return v;
}

}  // namespace Experto
