#pragma once

#include <functional>
#include <string_view>

namespace tapete::engine {

// Diagnostic lines of the toolkit (unknown template, missing sheet ...). Plain text, one per call.
// Default sink: stderr. The app may route them to its own log.
void logLine(std::string_view line);
void setLogSink(std::function<void(std::string_view)> sink);

}  // namespace tapete::engine
