#pragma once
// The toolkit's diagnostic lines (unknown template, missing sheet ...) go to the one plain-text log
// of the app, so a sink set there sees them too.
#include "platform/Log.h"

namespace tapete::engine {

using platform::logLine;
using platform::setLogSink;

}  // namespace tapete::engine
