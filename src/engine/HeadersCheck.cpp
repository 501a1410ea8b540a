// Every public header compiles on its own and together.
#include "engine/Engine.h"
#include "engine/HeadlessBackend.h"
