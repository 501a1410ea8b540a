/*
 * Schedules the node's removal at start; a negative lifetime counts as zero.
 */
#include "Scripts/TiempoDeVida.h"

#include "engine/World.h"

namespace tapete {

void TiempoDeVida::start() { destroy(node(), tiempodevida < 0.0f ? 0.0 : tiempodevida); }

}  // namespace tapete
