/*
 * Decides what one seat bids, plays or sings from the events it may see. Empezar folds them into a
 * view, lists the options and sets how many deals to sample. Pensar draws the deals and scores
 * every option on each of them, so the options are compared on the same hands. The scores add up
 * in opciones_, where Elegida finds the best. Empezar has to come before Pensar, and the answer is
 * final once Pensar returns true.
 */
#include "Experto/Experto.h"

#include <algorithm>
#include <bit>
#include <climits>

#include "Reglas/Apuesta.h"
#include "Reglas/Baza.h"
#include "Reglas/Cante.h"
#include "Reglas/Mesa.h"
#include "Reglas/Resultado.h"

namespace Experto {

using namespace Reglas;

namespace {
// Bits 3 and 4 of a suit's five, the caballo and the rey. Hands are shifted right by 5 times the
// suit index before the test, so suit 2 is read from bit 10 up.
constexpr Mascara kPar = 0b11000;

// Folds one more value into the hash. The result depends on the order of the calls, so reordering
// them in Semilla changes the seeds and the deals drawn from them.
std::uint64_t Mezclar(std::uint64_t h, std::uint64_t x) {
  h ^= x + 0x9E3779B97F4A7C15ull + (h << 6) + (h >> 2);
  h = (h ^ (h >> 30)) * 0xBF58476D1CE4E5B9ull;
  return h ^ (h >> 27);
}

std::uint8_t Computadoras(const Perfiles& p) {
  std::uint8_t m = 0;
  for (int s = 0; s < 4; ++s)
    if (EsComputadora(p[s])) m |= static_cast<std::uint8_t>(1u << s);
  return m;
}
}  // namespace

// Uses the hand as dealt, not the cards left, with the count of visible events to tell one
// decision of a game from the next.
std::uint64_t Semilla(const Vista& v, std::uint64_t salt) {
  const Juego::VistaAsiento& p = v.publica;
  std::uint64_t h = Mezclar(0x5EED, v.repartidas);
  h = Mezclar(h, static_cast<std::uint64_t>(NumeroCarta(p.CartaTriunfo())) | static_cast<std::uint64_t>(p.Mano()) << 8 |
                     static_cast<std::uint64_t>(v.yo) << 16 | static_cast<std::uint64_t>(p.JuegosAntes()[0]) << 24 |
                     static_cast<std::uint64_t>(p.JuegosAntes()[1]) << 32);
  h = Mezclar(h, static_cast<std::uint64_t>(v.eventos));
  return Mezclar(h, salt);
}

std::optional<Palo> CanteDe(const Vista& v) {
  if (!v.publica.Jugando() || !SeCanta(v.publica.Contrato()) || !(v.derecho >> v.yo & 1)) return std::nullopt;
  const int libres = ~v.cantados & 0xF;
  const int t = IndicePalo(v.publica.Triunfo());
  // Trumps are tested apart because the loop below takes the lowest suit index: with pairs in
  // suits 0 and 2 and trumps in 2, the answer must be 2.
  if ((libres >> t & 1) && ((v.mias >> (5 * t)) & kPar) == kPar) return v.publica.Triunfo();
  for (int k = 0; k < 4; ++k)
    if ((libres >> k & 1) && ((v.mias >> (5 * k)) & kPar) == kPar) return static_cast<Palo>(k);
  return std::nullopt;
}

Pensador::Pensador(int asiento, Perfiles perfiles, ApuestaLibro libro, Ajustes ajustes)
    : asiento_(asiento), perfiles_(perfiles), libro_(std::move(libro)), ajustes_(ajustes) {
  // The thinking seat counts as an expert whatever profile the caller gave it.
  perfiles_[asiento_] = Perfil::experto;
}

// Resets the whole decision, so one Pensador can serve many in turn. With a single option, or a
// bid without a book, objetivo_ stays 0 and the answer is ready without sampling.
bool Pensador::Empezar(std::span<const Juego::Evento> eventos, int njuegosganar) {
  vista_ = Plegar(eventos, asiento_, njuegosganar, perfiles_);
  opciones_.clear();
  hechas_ = 0;
  objetivo_ = 0;
  listo_ = false;
  const Juego::VistaAsiento& pub = vista_.publica;
  if (pub.Turno() != asiento_ || !(pub.Pujando() || pub.Jugando())) return false;
  apuesta_ = pub.Pujando();
  azar_.emplace(Semilla(vista_, apuesta_ ? 1 : 2));
  // The sampler refers to vista_ and libro_ instead of copying them, so vista_ is filled first. A
  // new sampler also starts again from the strictest level.
  muestreador_.emplace(vista_, &libro_);
  if (apuesta_) {
    const int necesidad = pub.Necesidad();
    for (int b : {kPaso, kSolo, kVarnela, kQuintola})
      if (ApuestaOfrecida(b, necesidad)) opciones_.push_back({b});
    if (opciones_.size() > 1 && libro_) objetivo_ = ajustes_.muestrasApuesta;
  } else {
    const auto baza = pub.Baza();
    std::array<Reglas::Carta, 4> cartas{};
    for (std::size_t i = 0; i < baza.size() && i < 4; ++i) cartas[i] = baza[i].carta;
    const Mascara legales =
        AceptadasMascara(vista_.mias, std::span<const Reglas::Carta>(cartas.data(), baza.size()), pub.Triunfo());
    for (Mascara m = legales; m; m &= m - 1) opciones_.push_back({std::countr_zero(m)});
    if (opciones_.empty()) return false;
    if (opciones_.size() > 1) objetivo_ = ajustes_.muestrasCarta;
    // Done once for a card: trumps and contract are the same in all its deals, so positions stored
    // for one deal stay usable in the next.
    resolver_.Empezar({pub.Triunfo(), pub.Contrato(), pub.Declarante(), Computadoras(perfiles_)});
    raiz_ = Posicion{};
    for (std::size_t i = 0; i < baza.size() && i < 3; ++i) raiz_.baza[i] = static_cast<std::uint8_t>(NumeroCarta(baza[i].carta));
    raiz_.nbaza = static_cast<std::uint8_t>(std::min<std::size_t>(baza.size(), 3));
    raiz_.turno = static_cast<std::uint8_t>(asiento_);
    raiz_.lider = static_cast<std::uint8_t>(vista_.Lider());
    raiz_.ronda = static_cast<std::uint8_t>(pub.Ronda());
    raiz_.derecho = vista_.derecho;
    raiz_.cantados = vista_.cantados;
  }
  listo_ = objetivo_ == 0;
  return true;
}

bool Pensador::Pensar(int muestras) {
  std::array<Mascara, 4> manos;
  for (int k = 0; k < muestras && hechas_ < objetivo_; ++k) {
    // No deal could be found even at the loosest level, so the target shrinks to the deals already
    // done and the answer rests on those.
    if (!muestreador_->Muestra(*azar_, manos)) {
      objetivo_ = hechas_;
      break;
    }
    if (apuesta_) MuestraApuesta(manos);
    else MuestraCarta(manos);
    ++hechas_;
  }
  listo_ = hechas_ >= objetivo_;
  return listo_;
}

void Pensador::MuestraCarta(const std::array<Mascara, 4>& manos) {
  Posicion p = raiz_;
  p.manos = manos;
  // Above kPaso the declarer's partner sits out, so the cards sampled for that seat must not enter
  // play.
  if (vista_.publica.Contrato() > kPaso) p.manos[Companero(vista_.publica.Declarante())] = 0;
  const bool rojo = EquipoDe(asiento_) == Equipo::Rojo;
  for (Opcion& o : opciones_) {
    const int valor = resolver_.ValorTras(p, o.jugada);
    bool gana;
    int margen;
    if (resolver_.EnPuntos()) {
      // The solver values only what is still to come, so the points already taken are added. With
      // 30 against 40 and 10 to come for Rojo the margin is 0, and the tie goes to the side of the
      // mano.
      const int margenRojo = vista_.puntos[0] - vista_.puntos[1] + valor;
      const bool ganaRojo = margenRojo > 0 || (margenRojo == 0 && EquipoDe(vista_.publica.Mano()) == Equipo::Rojo);
      gana = ganaRojo == rojo;
      margen = rojo ? margenRojo : -margenRojo;
    } else {
      // The contract's number is compared directly with the declarer's tricks: 2 taken and 1 to
      // come reach 3. Defenders get the count negated, so fewer tricks rank higher for them.
      const int bazas = vista_.publica.Bazas()[vista_.publica.Declarante()] + valor;
      const bool declarantes = EquipoDe(asiento_) == EquipoDe(vista_.publica.Declarante());
      gana = (bazas >= vista_.publica.Contrato()) == declarantes;
      margen = declarantes ? bazas : -bazas;
    }
    o.ganadas += gana;
    o.margen += margen;
  }
}

std::pair<bool, int> Pensador::JugarDesdeSalida(const std::array<Mascara, 4>& manos, int contrato,
                                                 int declarante) {
  // The contract differs between bids, so the solver restarts for each one and drops its stored
  // positions.
  resolver_.Empezar({vista_.publica.Triunfo(), contrato, declarante, Computadoras(perfiles_)});
  Posicion p;
  p.manos = manos;
  if (contrato > kPaso) p.manos[Companero(declarante)] = 0;
  p.turno = p.lider = static_cast<std::uint8_t>(PrimerLider(vista_.publica.Mano(), contrato, declarante));
  const int valor = resolver_.Valor(p);
  const bool rojo = EquipoDe(asiento_) == Equipo::Rojo;
  if (resolver_.EnPuntos()) {
    const bool ganaRojo = valor > 0 || (valor == 0 && EquipoDe(vista_.publica.Mano()) == Equipo::Rojo);
    return {ganaRojo == rojo, rojo ? valor : -valor};
  }
  const bool declarantes = EquipoDe(asiento_) == EquipoDe(declarante);
  return {(valor >= contrato) == declarantes, declarantes ? valor : -valor};
}

void Pensador::MuestraApuesta(const std::array<Mascara, 4>& manos) {
  const int mio = IndiceEquipo(EquipoDe(asiento_));
  const int necesidad = Necesidad(vista_.publica.JuegosGanar(), vista_.publica.JuegosAntes()[mio]);
  const int necesidadOtros = Necesidad(vista_.publica.JuegosGanar(), vista_.publica.JuegosAntes()[1 - mio]);
  for (Opcion& o : opciones_) {
    int contrato = o.jugada, declarante = asiento_;
    if (o.jugada == kPaso) {
      // The later speakers bid by the book; four passes leave the seat before the mano.
      contrato = kPaso;
      declarante = (vista_.publica.Mano() + 3) % 4;
      // Asks the seats after this one up to the mano, and the first contract ends the bidding.
      // With mano 1 and this seat 2, seats 3 and 0 are asked; if both pass, the declarer is (1 +
      // 3) % 4 = 0.
      for (int s = (asiento_ + 1) % 4; s != vista_.publica.Mano(); s = (s + 1) % 4) {
        const int b = muestreador_->ApuestaDe(s, manos[s]);
        if (EsContrato(b)) {
          contrato = b;
          declarante = s;
          break;
        }
      }
    }
    const auto [gana, margen] = JugarDesdeSalida(manos, contrato, declarante);
    const int juegos = JuegosPorContrato(contrato);
    // Here ganadas counts games, not deals, capped by what the winning side still needs: a
    // contract worth 3 brings only 2 to a side that needs 2.
    o.ganadas += gana ? std::min(juegos, necesidad) : -std::min(juegos, necesidadOtros);
    o.margen += margen;
  }
}

int Pensador::Elegida() const {
  if (opciones_.empty()) return apuesta_ ? kPaso : std::countr_zero(vista_.mias);
  const Opcion* mejor = &opciones_.front();
  // A full tie keeps the earlier option, which is the pass among bids and the lowest card number
  // among cards.
  for (const Opcion& o : opciones_)
    if (o.ganadas > mejor->ganadas || (o.ganadas == mejor->ganadas && o.margen > mejor->margen)) mejor = &o;
  return mejor->jugada;
}

int Pensador::Apuesta() const { return Elegida(); }
Reglas::Carta Pensador::Carta() const { return CartaDeNumero(Elegida()); }

int Pensador::DecidirApuesta(std::span<const Juego::Evento> eventos, int njuegosganar) {
  if (!Empezar(eventos, njuegosganar) || !apuesta_) return kPaso;
  Pensar(INT_MAX);
  return Apuesta();
}

Reglas::Carta Pensador::DecidirCarta(std::span<const Juego::Evento> eventos, int njuegosganar) {
  Empezar(eventos, njuegosganar);
  Pensar(INT_MAX);
  return Carta();
}

// Folds the events into a separate view, so a decision running in slices keeps its state.
std::optional<Palo> Pensador::Cante(std::span<const Juego::Evento> eventos, int njuegosganar) const {
  return CanteDe(Plegar(eventos, asiento_, njuegosganar, perfiles_));
}

}  // namespace Experto
