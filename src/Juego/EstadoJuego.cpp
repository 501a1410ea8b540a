#include "Juego/EstadoJuego.h"

#include <algorithm>

#include "Reglas/Apuesta.h"

namespace Juego {

using namespace Reglas;

std::string_view MensajeRechazo(Rechazo r) {
  switch (r) {
    case Rechazo::cartaNoEnMano:
    case Rechazo::cartaNoValida: return "Carta no valida.";
    case Rechazo::canteContrato: return MensajeCante(FalloCante::contrato);
    case Rechazo::canteTurno: return MensajeCante(FalloCante::turno);
    case Rechazo::canteDerecho: return MensajeCante(FalloCante::derecho);
    case Rechazo::canteYa40: return MensajeCante(FalloCante::ya40);
    case Rechazo::canteSin40: return MensajeCante(FalloCante::sin40);
    case Rechazo::canteSinCante: return MensajeCante(FalloCante::sinCante);
    default: return {};
  }
}

Rechazo RechazoDeCante(FalloCante f) {
  switch (f) {
    case FalloCante::ninguno: return Rechazo::ninguno;
    case FalloCante::contrato: return Rechazo::canteContrato;
    case FalloCante::turno: return Rechazo::canteTurno;
    case FalloCante::derecho: return Rechazo::canteDerecho;
    case FalloCante::ya40: return Rechazo::canteYa40;
    case FalloCante::sin40: return Rechazo::canteSin40;
    case FalloCante::sinCante: return Rechazo::canteSinCante;
  }
  return Rechazo::canteNoValido;
}

EstadoJuego::EstadoJuego(const Reglas::Baraja& deck, int mano, std::array<int, 2> juegos,
                         int njuegosganar, Controles controles)
    : deck_(deck),
      mano_(mano),
      juegos_(juegos),
      njuegosganar_(njuegosganar),
      controles_(controles),
      triunfo_(PaloTriunfo(deck)),
      turno_(mano) {
  Evento& r = Nuevo(Evento::Tipo::reparto, mano_);
  r.carta = CartaTriunfo();
  r.juegos = {static_cast<std::int8_t>(juegos_[0]), static_cast<std::int8_t>(juegos_[1])};
  for (int s = 0; s < 4; ++s) {
    manos_[s] = CartasDeAsiento(deck_, s, mano_);
    nmanos_[s] = 5;
    Nuevo(Evento::Tipo::cartasPropias, s).cartas = manos_[s];
  }
}

Evento& EstadoJuego::Nuevo(Evento::Tipo t, int asiento) {
  // A game has at most 42 events; the last slot is reused rather than written past.
  Evento& e = eventos_[neventos_ < kMaxEventos ? neventos_++ : kMaxEventos - 1];
  e = Evento{};
  e.tipo = t;
  e.asiento = static_cast<std::int8_t>(asiento);
  return e;
}

Decision EstadoJuego::DecisionDe(int asiento) const {
  if (Terminado() || asiento != turno_) return Decision::ninguna;
  return Pujando() ? Decision::apuesta : Decision::carta;
}

int EstadoJuego::Necesidad(int asiento) const {
  return Reglas::Necesidad(njuegosganar_, juegos_[IndiceEquipo(EquipoDe(asiento))]);
}

std::span<const Carta> EstadoJuego::Cartas(int asiento) const {
  return {manos_[asiento].data(), nmanos_[asiento]};
}

std::span<const Palo> EstadoJuego::Cantados(int asiento) const {
  return {cantados_[asiento].data(), ncantados_[asiento]};
}

std::span<const EntradaPila> EstadoJuego::Pila(Equipo e) const {
  const int i = IndiceEquipo(e);
  return {pilas_[i].data(), npilas_[i]};
}

bool EstadoJuego::SeQuedaFuera(int asiento) const {
  return !Pujando() && Reglas::SeQuedaFuera(asiento, contrato_, declarante_);
}

bool EstadoJuego::PartidaTerminada() const {
  return Terminado() && Reglas::PartidaTerminada(resultado_.juegos, njuegosganar_);
}

// ---------------------------------------------------------------- bidding

Rechazo EstadoJuego::PuedeApostar(int asiento, int apuesta) const {
  if (Terminado()) return Rechazo::terminado;
  if (DecisionDe(asiento) != Decision::apuesta) return Rechazo::fueraDeTurno;
  if (!EsApuesta(apuesta)) return Rechazo::noEsApuesta;
  if (!ApuestaOfrecida(apuesta, Necesidad(asiento))) return Rechazo::apuestaNoOfrecida;
  return Rechazo::ninguno;
}

std::vector<int> EstadoJuego::ApuestasPosibles(int asiento) const {
  std::vector<int> out;
  for (int a : {kPaso, kSolo, kVarnela, kQuintola})
    if (PuedeApostar(asiento, a) == Rechazo::ninguno) out.push_back(a);
  return out;
}

Respuesta EstadoJuego::Apostar(int asiento, int apuesta) {
  if (const Rechazo r = PuedeApostar(asiento, apuesta); r != Rechazo::ninguno) return {r};
  Nuevo(Evento::Tipo::apuesta, asiento).valor = static_cast<std::int16_t>(apuesta);
  if (const auto siguiente = SiguienteQueHabla(mano_, asiento, apuesta)) {
    turno_ = *siguiente;
    return {};
  }
  contrato_ = EsContrato(apuesta) ? apuesta : kPaso;
  declarante_ = asiento;
  Nuevo(Evento::Tipo::contrato, asiento).valor = static_cast<std::int16_t>(contrato_);
  fase_ = Fase::juego;
  turno_ = PrimerLider(mano_, contrato_, declarante_);
  return {};
}

// ---------------------------------------------------------------- cards

int EstadoJuego::IndiceEnMano(int asiento, Carta c) const {
  for (int i = 0; i < nmanos_[asiento]; ++i)
    if (manos_[asiento][i] == c) return i;
  return -1;
}

Rechazo EstadoJuego::PuedeJugar(int asiento, Carta c) const {
  if (Terminado()) return Rechazo::terminado;
  if (DecisionDe(asiento) != Decision::carta) return Rechazo::fueraDeTurno;
  if (IndiceEnMano(asiento, c) < 0) return Rechazo::cartaNoEnMano;
  if (controles_[asiento] == Control::computadora) return Rechazo::ninguno;
  std::array<Carta, 4> baza;
  for (std::size_t i = 0; i < nbaza_; ++i) baza[i] = baza_[i].carta;
  if (!AceptarCarta(c, Cartas(asiento), std::span<const Carta>(baza.data(), nbaza_), triunfo_))
    return Rechazo::cartaNoValida;
  return Rechazo::ninguno;
}

std::vector<Carta> EstadoJuego::CartasPosibles(int asiento) const {
  std::vector<Carta> out;
  for (const Carta& c : Cartas(asiento))
    if (PuedeJugar(asiento, c) == Rechazo::ninguno) out.push_back(c);
  return out;
}

Respuesta EstadoJuego::Jugar(int asiento, Carta c) {
  if (const Rechazo r = PuedeJugar(asiento, c); r != Rechazo::ninguno) return {r};
  auto& mano = manos_[asiento];
  auto& n = nmanos_[asiento];
  const int i = IndiceEnMano(asiento, c);
  std::copy(mano.begin() + i + 1, mano.begin() + n, mano.begin() + i);
  --n;
  baza_[nbaza_++] = {asiento, c};
  Nuevo(Evento::Tipo::carta, asiento).carta = c;
  if (static_cast<int>(nbaza_) == CartasPorBaza(contrato_))
    CompletarBaza();
  else
    turno_ = SiguienteJugador(asiento, contrato_, declarante_);
  return {};
}

void EstadoJuego::CompletarBaza() {
  const std::span<const Jugada> baza(baza_.data(), nbaza_);
  const int g = GanadorBaza(baza, triunfo_);
  const int e = IndiceEquipo(EquipoDe(g));
  for (const Jugada& j : baza) pilas_[e][npilas_[e]++] = EntradaPila::DeCarta(j.carta);
  ultima_ = baza_;
  nultima_ = nbaza_;
  nbaza_ = 0;
  ++ronda_;
  ++bazas_[g];
  Nuevo(Evento::Tipo::baza, g);
  // The winners take the right to sing; a person of the other side loses it, a computer
  // player keeps what its side won until somebody sings.
  for (int s = 0; s < 4; ++s) {
    if (EquipoDe(s) == EquipoDe(g))
      derecho_[s] = true;
    else if (controles_[s] == Control::persona)
      derecho_[s] = false;
  }
  turno_ = g;
  if (ronda_ < 5) return;
  pilas_[e][npilas_[e]++] = EntradaPila::Monte();
  Puntuar();
}

void EstadoJuego::Puntuar() {
  resultado_ = PuntuarJuego(contrato_, declarante_, mano_, Pila(Equipo::Rojo), Pila(Equipo::Azul),
                            bazas_, juegos_);
  fase_ = Fase::terminado;
  Evento& r = Nuevo(Evento::Tipo::resultado, -1);
  r.equipo = resultado_.ganador;
  for (int i = 0; i < 2; ++i) {
    r.puntos[i] = static_cast<std::int16_t>(resultado_.puntos[i]);
    r.juegos[i] = static_cast<std::int8_t>(resultado_.juegos[i]);
  }
  for (int s = 0; s < 4; ++s) r.bazas[s] = static_cast<std::int8_t>(bazas_[s]);
  if (!PartidaTerminada()) return;
  Evento& f = Nuevo(Evento::Tipo::finPartida, -1);
  f.equipo = resultado_.ganador;
  f.juegos = r.juegos;
}

// ---------------------------------------------------------------- songs

Respuesta EstadoJuego::ComprobarCante(int asiento, int valorPedido, bool aTiempo) const {
  if (Terminado()) return {Rechazo::terminado};
  const ResultadoCante r =
      ComprobarCanteLocal(valorPedido, contrato_, aTiempo && DecisionDe(asiento) != Decision::ninguna,
                          derecho_[asiento], Cartas(asiento), triunfo_, Cantados(asiento));
  return {RechazoDeCante(r.fallo), r.palo, r.valor};
}

std::vector<Palo> EstadoJuego::CantesPosibles(int asiento) const {
  std::vector<Palo> out;
  if (DecisionDe(asiento) == Decision::ninguna || !SeCanta(contrato_) || !derecho_[asiento]) return out;
  const auto cantados = Cantados(asiento);
  for (Palo p : kPalos)
    if (Reglas::ComprobarCante(Cartas(asiento), p) &&
        std::find(cantados.begin(), cantados.end(), p) == cantados.end())
      out.push_back(p);
  return out;
}

Respuesta EstadoJuego::Cantar(int asiento, int valorPedido) {
  const Respuesta r = ComprobarCante(asiento, valorPedido);
  if (r.ok()) AnotarCante(asiento, r.palo, r.valor);
  return r;
}

Respuesta EstadoJuego::CantarComputadora(int asiento, Palo palo, int valor) {
  if (Terminado()) return {Rechazo::terminado};
  if (controles_[asiento] != Control::computadora || (valor != kValorLas20 && valor != kValorLas40))
    return {Rechazo::canteNoValido};
  if (DecisionDe(asiento) != Decision::carta) return {Rechazo::fueraDeTurno};
  if (!derecho_[asiento]) return {Rechazo::canteDerecho};
  AnotarCante(asiento, palo, valor);
  return {Rechazo::ninguno, palo, valor};
}

void EstadoJuego::AnotarCante(int asiento, Palo palo, int valor) {
  const int e = IndiceEquipo(EquipoDe(asiento));
  pilas_[e][npilas_[e]++] = EntradaPila::Cante(valor);
  derecho_.fill(false);  // any song withdraws the right from everybody
  if (ncantados_[asiento] < 4) cantados_[asiento][ncantados_[asiento]++] = palo;
  Evento& ev = Nuevo(Evento::Tipo::cante, asiento);
  ev.palo = palo;
  ev.valor = static_cast<std::int16_t>(valor);
}

}  // namespace Juego
