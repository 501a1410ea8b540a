#include "Screens.h"

#include "CanvasMain/MainController.h"

namespace tapete::app {

void registerScreens(engine::World& world) {
    registerCanvasMainTemplate(world);
}

}  // namespace tapete::app
