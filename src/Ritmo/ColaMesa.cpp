/*
 * Models the app's queue as one time, libre_, at which it falls idle: an event starts at the later
 * of its send time and libre_, then moves libre_ on by its hold. A stop moves libre_ when it ends,
 * less ad time a deal already counted. Visible replays a history through a fresh queue, so events
 * must come in order.
 */
#include "Ritmo/ColaMesa.h"

#include <algorithm>

#include "Ritmo/Pausas.h"

namespace tapete::ritmo {

double Retencion(Paso p) {
  using namespace pausas;
  switch (p) {
    case Paso::inmediato: return 0.0;
    case Paso::reparto: return kCartasReparto * kVuelo;
    // 7 s plus 20 flights of 0.3 s: 13 s.
    case Paso::repartoAnuncio: return kAnuncio + kCartasReparto * kVuelo;
    case Paso::apuesta: return kApuesta;
    case Paso::carta: return kVueloLento;
    case Paso::cante: return kCante + kVueloLento;
    case Paso::baza: return kBaza + kVueloLento;
    case Paso::resultado: return kResultadoOnline;
    case Paso::finPartida: return kResultadoOnline + 2 * kPanelFinOnline;
    case Paso::turno: return 0.0;
  }
  return 0.0;
}

void ColaMesa::Acuerdo(double t) {
  libre_ = t;
  anuncio_ = 0.0;
  // A stop still running is measured from t, so Seguir leaves out the time before it.
  if (parada_) desde_ = t;
}

double ColaMesa::Encolar(double t, Paso p) {
  // Nothing starts while the clock stands still: what comes meanwhile waits for it to run.
  if (parada_) t = std::min(t, desde_);
  const double inicio = std::max(t, libre_);
  libre_ = inicio + Retencion(p);
  if (p == Paso::repartoAnuncio) anuncio_ += pausas::kAnuncio;
  return inicio;
}

void ColaMesa::Parar(double t) {
  if (parada_) return;
  parada_ = true;
  desde_ = t;
}

double ColaMesa::Seguir(double t) {
  if (!parada_) return 0.0;
  parada_ = false;
  // An idle queue was not waiting on anything: it starts again from now.
  if (libre_ < desde_) libre_ = desde_;
  const double parada = std::max(t - desde_, 0.0);
  // With 7 s counted, a 9 s stop moves the queue 2 s; a 5 s stop moves nothing and leaves 2 s for
  // the next.
  const double contada = std::min(anuncio_, parada);
  anuncio_ -= contada;
  libre_ += parada - contada;
  return parada - contada;
}

double Visible(double acuerdo, std::span<const Suceso> sucesos) {
  ColaMesa c;
  c.Acuerdo(acuerdo);
  double inicio = acuerdo, desplazado = 0.0;
  for (const Suceso& s : sucesos) {
    switch (s.tipo) {
      case Suceso::Tipo::enviado:
        inicio = c.Encolar(s.t, s.paso);
        // The new start already includes earlier stops; only those ending later are added.
        desplazado = 0.0;
        break;
      case Suceso::Tipo::parada: c.Parar(s.t); break;
      case Suceso::Tipo::vuelta: desplazado += c.Seguir(s.t); break;
    }
  }
  return inicio + desplazado;
}

}  // namespace tapete::ritmo
