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

int Vista::Quedan(int asiento) const {
  return 5 - std::popcount(jugadasPor[asiento]);
}

namespace {

// The card of seat s did not follow or did not trump: what it cannot hold.
void Anotar(Vista& v, int s, int carta) {
  if (v.nbaza == 0) return;
  const int primera = v.baza[0];
  const int mejor = v.baza[IndiceMejorNumero(std::span<const std::uint8_t>(v.baza.data(), v.nbaza), v.triunfo)];
  const Palo L = PaloDeNumero(primera);
  const Palo c = PaloDeNumero(carta);
  if (c == L) return;
  v.prohibidas[s] |= MascaraPalo(L);
  const bool mejorTriunfo = PaloDeNumero(mejor) == v.triunfo;
  if (c != v.triunfo) {
    // Without the led suit one must trump, and overtrump a trumped trick when able.
    v.prohibidas[s] |= mejorTriunfo ? Mayores(mejor) : MascaraPalo(v.triunfo);
  } else if (mejorTriunfo && !SuperaNumero(carta, mejor, v.triunfo)) {
    v.prohibidas[s] |= Mayores(mejor);
  }
}

}  // namespace

Vista Plegar(std::span<const Juego::Evento> eventos, int yo, int njuegosganar, const Perfiles& perfiles) {
  Vista v;
  v.yo = yo;
  v.njuegosganar = njuegosganar;
  v.perfiles = perfiles;
  bool cantoEnSuTurno = false;  // the seat to play has sung in this turn
  for (const Juego::Evento& e : eventos) {
    if (!Juego::VisiblePara(e, yo)) continue;
    ++v.eventos;
    const int s = e.asiento;
    switch (e.tipo) {
      case Tipo::reparto:
        v.mano = s;
        v.pinta = e.carta;
        v.triunfo = e.carta.palo;
        v.juegos = {e.juegos[0], e.juegos[1]};
        v.turno = s;
        break;
      case Tipo::cartasPropias:
        v.mias = MascaraDe(e.cartas);
        v.repartidas = v.mias;
        break;
      case Tipo::apuesta:
        v.apuestas[s] = static_cast<std::int8_t>(e.valor);
        v.turno = (s + 1) % 4;
        break;
      case Tipo::contrato:
        v.pujando = false;
        v.contrato = e.valor;
        v.declarante = s;
        v.turno = v.lider = PrimerLider(v.mano, v.contrato, v.declarante);
        break;
      case Tipo::cante: {
        const Mascara par = Bit(Carta(e.palo, Figura::caballo)) | Bit(Carta(e.palo, Figura::rey));
        v.obligadas[s] |= par;
        v.cantados |= static_cast<std::uint8_t>(1u << IndicePalo(e.palo));
        v.puntos[IndiceEquipo(EquipoDe(s))] += e.valor;
        v.derecho = 0;
        cantoEnSuTurno = true;
        break;
      }
      case Tipo::carta: {
        const int n = NumeroCarta(e.carta);
        if (s != yo) {
          Anotar(v, s, n);
          const bool callado = SeCanta(v.contrato) && (v.derecho >> s & 1) && !cantoEnSuTurno &&
                               EsComputadora(perfiles[s]) && v.nsinCante < static_cast<int>(v.sinCante.size());
          if (callado)
            v.sinCante[v.nsinCante++] = {static_cast<std::int8_t>(s),
                                         static_cast<std::uint8_t>(~v.cantados & 0xF), v.jugadasPor[s]};
        }
        cantoEnSuTurno = false;
        v.mias &= ~Bit(e.carta);
        v.jugadas |= Bit(e.carta);
        v.jugadasPor[s] |= Bit(e.carta);
        if (v.nbaza < 4) v.baza[v.nbaza++] = static_cast<std::uint8_t>(n);
        v.turno = SiguienteJugador(s, v.contrato, v.declarante);
        break;
      }
      case Tipo::baza: {
        int puntos = 0;
        for (int i = 0; i < v.nbaza; ++i) puntos += ValorDeNumero(v.baza[i]);
        ++v.ronda;
        if (v.ronda == 5) puntos += kPuntosMonte;
        v.puntos[IndiceEquipo(EquipoDe(s))] += puntos;
        ++v.bazas[s];
        v.nbaza = 0;
        v.turno = v.lider = s;
        for (int k = 0; k < 4; ++k) {
          const bool ganan = EquipoDe(k) == EquipoDe(s);
          const bool guarda = EsComputadora(perfiles[k]) && (v.derecho >> k & 1);
          if (ganan || guarda) v.derecho |= static_cast<std::uint8_t>(1u << k);
          else v.derecho &= static_cast<std::uint8_t>(~(1u << k));
        }
        break;
      }
      case Tipo::resultado:
      case Tipo::finPartida: v.turno = -1; break;
    }
  }
  // The face-up card stays with the dealer until played; a sung pair with its singer.
  const int repartidor = Reglas::Repartidor(v.mano);
  v.obligadas[repartidor] |= Bit(v.pinta);
  for (int s = 0; s < 4; ++s) v.obligadas[s] &= ~v.jugadas;
  v.obligadas[yo] = 0;
  v.prohibidas[yo] = 0;
  return v;
}

}  // namespace Experto
