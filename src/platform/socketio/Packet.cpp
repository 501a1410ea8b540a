/*
 * Turns Engine.IO and Socket.IO text frames into packets and back. On the way in, decodeEio strips
 * the type digit, decodeSio splits what follows into namespace, ack id and JSON, and
 * eventFromPacket moves the name and payload out of the result. Received JSON passes through
 * parsePeerJson, which checks its limits before building a value; outgoing JSON is written by
 * dumpJson. The functions share no mutable state, and decoding failures come back as nullopt or a
 * discarded value, with a reason if `why` is given.
 */
#include "platform/socketio/Packet.h"

#include <array>
#include <cmath>

namespace tapete::sio {
namespace {

void setWhy(std::string* why, const std::string& text) {
  if (why) why->assign(text);
}

bool isDigit(char c) { return c >= '0' && c <= '9'; }

int hexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// The code unit of "\uXXXX" at s[i], or -1.
int escapedUnit(std::string_view s, std::size_t i) {
  // The length test comes first, so callers may pass an index past the end and simply get -1.
  if (i + 6 > s.size() || s[i] != '\\' || s[i + 1] != 'u') return -1;
  int v = 0;
  for (std::size_t k = i + 2; k < i + 6; ++k) {
    const int h = hexValue(s[k]);
    if (h < 0) return -1;
    v = v * 16 + h;
  }
  return v;
}

// The -1 of escapedUnit lies in neither surrogate range, so its result can be tested here
// unchecked.
bool isHigh(int u) { return u >= 0xD800 && u <= 0xDBFF; }
bool isLow(int u) { return u >= 0xDC00 && u <= 0xDFFF; }

}  // namespace

Json parsePeerJson(std::string_view text, std::string* why, const JsonLimits& limits) {
  // One pass over the text before the parser sees it: nesting depth, members
  // and values outside strings, and lone surrogate escapes inside them. A
  // replacement has the length of what it replaces, so offsets stay valid in
  // the copy.
  std::string fixed;
  int depth = 0;
  // Commas seen in each open container: its members, less one.
  std::array<std::size_t, kMaxJsonDepth + 1> commas{};
  // Starts at one for the top value; each opening bracket and each comma then adds one. "[1,2]"
  // counts 1 + 1 + 1 = 3: the array and its two numbers. An empty container counts as if it held
  // one value.
  std::size_t values = 1;
  bool inString = false;
  const auto refuse = [&](const std::string& text) {
    setWhy(why, text);
    return Json(Json::value_t::discarded);
  };
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (!inString) {
      if (c == '"') {
        inString = true;
      } else if (c == '[' || c == '{') {
        // Refusing here also keeps `depth` a valid index: the array has kMaxJsonDepth + 1 slots,
        // and open containers use 1 to kMaxJsonDepth.
        if (++depth > kMaxJsonDepth)
          return refuse("payload nested deeper than " + std::to_string(kMaxJsonDepth) + " levels");
        // An earlier sibling at this depth may have left its count in the slot. With a limit of
        // 256 members, 255 commas pass and the 256th is refused.
        commas[static_cast<std::size_t>(depth)] = 0;
        if (++values > limits.maxValues)
          return refuse("payload of more than " + std::to_string(limits.maxValues) + " values");
      } else if (c == ']' || c == '}') {
        // A stray closing bracket must not take the depth below zero. Whether brackets match in
        // kind is left to the parser.
        if (depth > 0) --depth;
      } else if (c == ',') {
        // Past the end of the top value the parser refuses the text anyway.
        if (depth > 0 && ++commas[static_cast<std::size_t>(depth)] >= limits.maxMembers)
          return refuse("payload with more than " + std::to_string(limits.maxMembers) + " members in one place");
        if (++values > limits.maxValues)
          return refuse("payload of more than " + std::to_string(limits.maxValues) + " values");
      }
      continue;
    }
    if (c == '"') {
      inString = false;
      continue;
    }
    if (c != '\\') continue;
    const int unit = escapedUnit(text, i);
    if (unit < 0) {
      ++i;  // a one-letter escape (or a bad one the parser will refuse)
      continue;
    }
    if (isHigh(unit) && isLow(escapedUnit(text, i + 6))) {
      i += 11;  // a proper pair
      continue;
    }
    if (isHigh(unit) || isLow(unit)) {
      if (fixed.empty()) fixed.assign(text);
      fixed.replace(i, 6, "\\ufffd");
    }
    i += 5;
  }
  const std::string_view source = fixed.empty() ? text : std::string_view(fixed);
  Json j = Json::parse(source.begin(), source.end(), nullptr, /*allow_exceptions=*/false);
  if (j.is_discarded()) setWhy(why, "payload is not JSON");
  return j;
}

std::string dumpJson(const Json& j) {
  return j.dump(-1, ' ', false, Json::error_handler_t::replace);
}

// ---- Engine.IO ---------------------------------------------------------------

std::optional<EioPacket> decodeEio(std::string_view frame) {
  if (frame.empty()) return std::nullopt;
  const char t = frame.front();
  // The enumerators run from '0' to '6' without a gap, so the cast below always yields a named
  // type.
  if (t < '0' || t > '6') return std::nullopt;
  return EioPacket{static_cast<EioType>(t), frame.substr(1)};
}

std::string encodeEio(EioType type, std::string_view data) {
  std::string out;
  out.reserve(1 + data.size());
  out.push_back(static_cast<char>(type));
  out.append(data);
  return out;
}

std::optional<Handshake> parseHandshake(std::string_view data, std::string* why) {
  // No `why` is passed on: a discarded value is not an object either, so bad JSON gets the same
  // reason as a wrong shape.
  const Json j = parsePeerJson(data);
  if (!j.is_object()) {
    setWhy(why, "open packet is not a JSON object");
    return std::nullopt;
  }
  Handshake h;
  auto sid = j.find("sid");
  if (sid == j.end() || !sid->is_string() || sid->get_ref<const std::string&>().empty()) {
    setWhy(why, "open packet without sid");
    return std::nullopt;
  }
  h.sid = sid->get<std::string>();
  // A whole number within [lo, hi], checked as a double before any cast.
  auto whole = [&](const char* key, std::int64_t& out, bool required, double lo, double hi) {
    auto it = j.find(key);
    // A missing optional key succeeds and leaves the default already in the Handshake.
    if (it == j.end()) return !required;
    if (!it->is_number()) return false;
    const double v = it->get<double>();
    // Written as a negated range test so that NaN fails too. 25000.0 passes, 25000.5 does not.
    if (!(v >= lo && v <= hi) || v != std::floor(v)) return false;
    out = static_cast<std::int64_t>(v);
    return true;
  };
  constexpr double kLargestExact = 9007199254740992.0;  // 2^53
  if (!whole("pingInterval", h.pingInterval, true, kMinPingMs, kMaxPingMs) ||
      !whole("pingTimeout", h.pingTimeout, true, kMinPingMs, kMaxPingMs)) {
    setWhy(why, "open packet without valid pingInterval/pingTimeout (whole ms, " +
                    std::to_string(kMinPingMs) + " to " + std::to_string(kMaxPingMs) + ")");
    return std::nullopt;
  }
  if (!whole("maxPayload", h.maxPayload, false, 1, kLargestExact)) {
    setWhy(why, "open packet with invalid maxPayload");
    return std::nullopt;
  }
  // An absent or non-array `upgrades` leaves the list empty, and entries that are not strings are
  // skipped.
  if (auto up = j.find("upgrades"); up != j.end() && up->is_array()) {
    for (const auto& u : *up)
      if (u.is_string()) h.upgrades.push_back(u.get<std::string>());
  }
  return h;
}

std::string encodeOpenFrame(const Handshake& h) {
  Json j = Json::object();
  j["sid"] = h.sid;
  j["upgrades"] = h.upgrades;
  j["pingInterval"] = h.pingInterval;
  j["pingTimeout"] = h.pingTimeout;
  j["maxPayload"] = h.maxPayload;
  return encodeEio(EioType::Open, dumpJson(j));
}

// ---- Socket.IO ---------------------------------------------------------------

std::optional<SioPacket> decodeSio(std::string_view s, std::string* why, const JsonLimits& limits) {
  if (s.empty() || !isDigit(s.front()) || s.front() > '6') {
    setWhy(why, "unknown Socket.IO packet type");
    return std::nullopt;
  }
  SioPacket p;
  p.type = static_cast<SioType>(s.front() - '0');
  if (p.type == SioType::BinaryEvent || p.type == SioType::BinaryAck) {
    setWhy(why, "binary packets are not supported");
    return std::nullopt;
  }
  std::size_t i = 1;
  // For "2/admin,7[...]" the comma is at 8, so the namespace is "/admin" and reading resumes at
  // the 7. Without a comma the whole rest is the namespace; without a slash it stays "/".
  if (i < s.size() && s[i] == '/') {
    const std::size_t comma = s.find(',', i);
    const std::size_t end = comma == std::string_view::npos ? s.size() : comma;
    p.nsp.assign(s.substr(i, end - i));
    i = comma == std::string_view::npos ? s.size() : comma + 1;
  }
  if (i < s.size() && isDigit(s[i])) {
    std::uint64_t id = 0;
    std::size_t digits = 0;
    while (i < s.size() && isDigit(s[i])) {
      // Fifteen digits stay far below the range of uint64, so the sum below cannot overflow.
      if (++digits > 15) {
        setWhy(why, "ack id too long");
        return std::nullopt;
      }
      id = id * 10 + static_cast<std::uint64_t>(s[i] - '0');
      ++i;
    }
    p.ackId = id;
  }
  // A packet that ends here is accepted with `data` absent, whatever its type, so users of the
  // packet must test for it.
  if (i < s.size()) {
    Json data = parsePeerJson(s.substr(i), why, limits);
    if (data.is_discarded()) return std::nullopt;
    bool valid = false;
    switch (p.type) {
      case SioType::Connect: valid = data.is_object(); break;
      case SioType::Disconnect: valid = false; break;
      case SioType::ConnectError: valid = data.is_object() || data.is_string(); break;
      case SioType::Event:
      case SioType::Ack: valid = data.is_array(); break;
      default: break;
    }
    if (!valid) {
      setWhy(why, "payload of the wrong type for the packet");
      return std::nullopt;
    }
    p.data = std::move(data);
  }
  return p;
}

std::string encodeSioFrame(const SioPacket& p) {
  std::string out = "4";
  out.push_back(static_cast<char>('0' + static_cast<int>(p.type)));
  // The default namespace is left out. An event with ack 7 and ["a"] becomes 427["a"], and in
  // /admin 42/admin,7["a"], the order decodeSio reads.
  if (!p.nsp.empty() && p.nsp != "/") {
    out += p.nsp;
    out.push_back(',');
  }
  if (p.ackId) out += std::to_string(*p.ackId);
  if (p.data) out += dumpJson(*p.data);
  return out;
}

bool isReservedEventName(std::string_view name) {
  static constexpr std::array<std::string_view, 6> reserved{
      "connect", "connect_error", "disconnect", "disconnecting", "newListener", "removeListener"};
  for (auto r : reserved)
    if (r == name) return true;
  return false;
}

std::optional<Event> eventFromPacket(SioPacket&& p, std::string* why) {
  if (p.type != SioType::Event) {
    setWhy(why, "not an event packet");
    return std::nullopt;
  }
  // The order matters: element 0 may be looked at only once the data is known to be a non-empty
  // array.
  if (!p.data || !p.data->is_array() || p.data->empty() || !(*p.data)[0].is_string()) {
    setWhy(why, "event data is not an array starting with a name");
    return std::nullopt;
  }
  Json& arr = *p.data;
  Event e;
  // Moves the string out of the packet, so the packet has lost its name even when the event is
  // refused below.
  e.name = std::move(arr[0].get_ref<std::string&>());
  if (isReservedEventName(e.name)) {
    setWhy(why, "reserved event name");
    return std::nullopt;
  }
  if (arr.size() > 1) {
    e.payload = std::move(arr[1]);
    // Tells ["name", null] from ["name"], since the payload is null in both.
    e.hasPayload = true;
  }
  return e;
}

namespace {
std::string eventPrefix(std::string_view name, std::size_t extra) {
  // Dumping the name as a JSON string adds the quotes and escapes what needs it.
  std::string quoted = dumpJson(Json(std::string(name)));
  std::string out;
  // Room for `42[`, the name, the payload, a comma and the closing bracket: "a" with {} takes 3 +
  // 3 + 2 + 2 = 10 characters.
  out.reserve(3 + quoted.size() + extra + 2);
  out += "42[";
  out += quoted;
  return out;
}
}  // namespace

std::string encodeEventFrame(std::string_view name) {
  std::string out = eventPrefix(name, 0);
  out.push_back(']');
  return out;
}

std::string encodeEventFrame(std::string_view name, const Json& payload) {
  std::string body = dumpJson(payload);
  std::string out = eventPrefix(name, body.size());
  out.push_back(',');
  out += body;
  out.push_back(']');
  return out;
}

std::string encodeConnectFrame() { return "40"; }

std::string encodeConnectAnswerFrame(std::string_view sid) {
  Json j = Json::object();
  j["sid"] = std::string(sid);
  return "40" + dumpJson(j);
}

std::string encodeConnectErrorFrame(std::string_view message, std::string_view nsp) {
  SioPacket p;
  p.type = SioType::ConnectError;
  p.nsp = std::string(nsp);
  Json j = Json::object();
  j["message"] = std::string(message);
  p.data = std::move(j);
  return encodeSioFrame(p);
}

}  // namespace tapete::sio
