/*
 * Applies the bidding rules as pure functions on seats 0 to 3, which wrap round after 3.
 */
#include "Reglas/Apuesta.h"

namespace Reglas {

std::string_view NombreApuesta(int a) {
  switch (a) {
    case kPaso: return "Paso";
    case kSolo: return "Solo";
    case kVarnela: return "Varnela";
    case kQuintola: return "Quintola";
    default: return {};
  }
}

int LimitarApuesta(int apuesta, int necesidad) {
  // Bid values have gaps, so the need itself cannot be returned: Quintola with a need of 3 drops
  // to Solo.
  if (apuesta <= necesidad) return apuesta;
  if (necesidad >= kVarnela) return kVarnela;
  if (necesidad >= kSolo) return kSolo;
  return kPaso;
}

std::optional<int> SiguienteQueHabla(int mano, int asiento, int apuesta) {
  if (EsContrato(apuesta)) return std::nullopt;
  const int siguiente = (asiento + 1) % 4;
  // With mano 2 the seats speak 2, 3, 0, 1.
  if (siguiente == mano) return std::nullopt;
  return siguiente;
}

int PrimerLider(int mano, int contrato, int declarante) {
  if (SeQuedaFuera(mano, contrato, declarante)) return (mano + 1) % 4;
  return mano;
}

}  // namespace Reglas
