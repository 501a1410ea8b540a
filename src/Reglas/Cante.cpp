/*
 * Decides whether a song may be sung and words the refusal. ComprobarCanteLocal runs its checks
 * one after another and returns at the first that fails, so the message names the earliest
 * obstacle; on success the result carries the suit and its value.
 */
#include "Reglas/Cante.h"

#include <algorithm>

namespace Reglas {

bool ComprobarCante(std::span<const Carta> mano, Palo p) {
  bool caballo = false, rey = false;
  for (const Carta& c : mano) {
    if (c.palo != p) continue;
    caballo = caballo || c.figura == Figura::caballo;
    rey = rey || c.figura == Figura::rey;
  }
  return caballo && rey;
}

std::string_view MensajeCante(FalloCante f) {
  switch (f) {
    case FalloCante::contrato: return "En Varnela y Quintola no se canta.";
    case FalloCante::turno: return "Tienes que esperar tu turno para cantar.";
    case FalloCante::derecho: return "No puedes cantar.";
    case FalloCante::ya40: return "Ya has cantado las 40.";
    case FalloCante::sin40: return "No tienes las 40 para poder cantarlas.";
    case FalloCante::sinCante: return "No tienes cante.";
    case FalloCante::ninguno: break;
  }
  return {};
}

ResultadoCante ComprobarCanteLocal(int valorPedido, int contrato, bool myhand, bool puedocantar,
                                   std::span<const Carta> mano, Palo triunfo,
                                   std::span<const Palo> paloscantados) {
  const auto cantado = [&](Palo p) {
    return std::find(paloscantados.begin(), paloscantados.end(), p) != paloscantados.end();
  };
  if (contrato >= 3) return {FalloCante::contrato};
  if (!myhand) return {FalloCante::turno};
  if (!puedocantar) return {FalloCante::derecho};
  if (valorPedido == kValorLas40) {
    // Tested before the hand, so a repeated request still answers ya40 after the caballo or rey
    // has been played.
    if (cantado(triunfo)) return {FalloCante::ya40};
    if (!ComprobarCante(mano, triunfo)) return {FalloCante::sin40};
    return {FalloCante::ninguno, triunfo, kValorLas40};
  }
  // With oros as trumps and pairs held in copas and bastos, the first request gives copas; once
  // copas is in paloscantados, the next gives bastos.
  for (Palo p : kPalos)
    if (p != triunfo && ComprobarCante(mano, p) && !cantado(p))
      return {FalloCante::ninguno, p, kValorLas20};
  return {FalloCante::sinCante};
}

}  // namespace Reglas
