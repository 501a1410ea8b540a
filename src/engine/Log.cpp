/*
 * Hands a diagnostic line to the one sink the process holds, or writes it to standard error while
 * that sink is empty.
 */
#include "engine/Log.h"

#include <iostream>
#include <string>

namespace tapete::engine {

namespace {
std::function<void(std::string_view)>& sink() {
  static std::function<void(std::string_view)> s;
  return s;
}
}  // namespace

void logLine(std::string_view line) {
  if (auto& s = sink()) {
    s(line);
    return;
  }
  std::cerr << line << '\n';
}

void setLogSink(std::function<void(std::string_view)> s) { sink() = std::move(s); }

}  // namespace tapete::engine
