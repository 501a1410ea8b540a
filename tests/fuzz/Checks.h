#pragma once
// What the fuzz targets share: a silent log, a fault that stops the run, and
// the checks every decoded value must pass.
#include <cstdio>
#include <cstdlib>
#include <string_view>
#include <vector>

#include "platform/Log.h"
#include "platform/socketio/Packet.h"

namespace fuzzcheck {

using tapete::sio::Json;

// Rejections log a line each; millions of them would only slow the run.
inline void quietLog() {
  static const bool once = [] {
    tapete::platform::setLogSink([](std::string_view) {});
    return true;
  }();
  (void)once;
}

[[noreturn]] inline void fail(const char* what) {
  std::fprintf(stderr, "fuzz: %s\n", what);
  std::abort();
}

inline void require(bool ok, const char* what) {
  if (!ok) fail(what);
}

// Nesting of a value, measured without recursion.
inline int depthOf(const Json& root) {
  int deepest = 0;
  std::vector<std::pair<const Json*, int>> todo{{&root, 1}};
  while (!todo.empty()) {
    auto [v, d] = todo.back();
    todo.pop_back();
    if (!v->is_structured()) continue;
    deepest = std::max(deepest, d);
    for (const auto& child : *v) todo.emplace_back(&child, d + 1);
  }
  return deepest;
}

// A value that came through the decoder goes out as an event and reads back
// as the same value (what "LevantarBots" does with a received roster).
inline void sendsBackUnchanged(const Json& value) {
  require(depthOf(value) <= tapete::sio::kMaxJsonDepth, "a decoded value is deeper than the bound");
  const std::string frame = tapete::sio::encodeEventFrame("x", value);
  auto p = tapete::sio::decodeSio(std::string_view(frame).substr(1));
  require(p.has_value() && p->data && p->data->size() == 2, "an encoded event does not decode");
  require((*p->data)[1] == value, "an encoded value reads back different");
}

}  // namespace fuzzcheck
