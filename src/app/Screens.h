#pragma once
#include "engine/World.h"

namespace tapete::app {

// Registers the template of every screen the app can open. A new screen adds one line here
// (and its target in CMakeLists.txt).
void registerScreens(engine::World& world);

// The screen opened at start (by the connection supervisor).
inline constexpr const char* kFirstScreen = "CanvasMain";

}  // namespace tapete::app
