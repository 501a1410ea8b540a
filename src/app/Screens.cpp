#include "Screens.h"

#include "CanvasMain/MainController.h"
#include "CanvasReconexion/CanvasReconexion.h"

namespace tapete::app {

void registerScreens(engine::World& world) {
    registerCanvasMainTemplate(world);
    registerCanvasReconexionTemplate(world);
}

}  // namespace tapete::app
