#pragma once
// Engine.IO 4 / Socket.IO 5 packet codec, WebSocket transport only: one packet
// per text frame, default namespace, no acknowledgements, no binary.
// Shared by the client and the server side; pure functions, no I/O.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

namespace tapete::sio {

// Ordered, so payload members go out in the order they were written and
// received objects keep the sender's order.
using Json = nlohmann::ordered_json;

// ---- JSON from a peer ----------------------------------------------------------

// Deepest nesting of arrays and objects a received payload may have, the
// event's own array included. The game's payloads need 6; anything past this
// is refused before it is built, so no copy, dump or trace of a received
// value ever recurses deeper than this.
inline constexpr int kMaxJsonDepth = 32;

// What a received payload may hold, checked in one pass over the text before
// anything is built. The ordered object looks up every key on each insert, so
// its members are bounded: with them, parsing costs time linear in the text.
struct JsonLimits {
  std::size_t maxMembers = 256;  // of one object or array
  std::size_t maxValues = SIZE_MAX;  // in the whole text, containers included
};

// Parses JSON text that came from a peer. Refuses nesting past kMaxJsonDepth
// and anything past `limits`, and replaces unpaired UTF-16 surrogate escapes
// ("\ud83d" alone) with U+FFFD, as JavaScript peers send them. A discarded
// value on failure, `why` says why.
Json parsePeerJson(std::string_view text, std::string* why = nullptr, const JsonLimits& limits = {});

// ---- Engine.IO ---------------------------------------------------------------

enum class EioType : char {
  Open = '0',
  Close = '1',
  Ping = '2',
  Pong = '3',
  Message = '4',
  Upgrade = '5',
  Noop = '6',
};

struct EioPacket {
  EioType type;
  std::string_view data;  // everything after the type digit (points into the frame)
};

// nullopt for an empty frame or an unknown type digit.
std::optional<EioPacket> decodeEio(std::string_view frame);
std::string encodeEio(EioType type, std::string_view data = {});

// The data of the open packet.
struct Handshake {
  std::string sid;
  std::vector<std::string> upgrades;
  std::int64_t pingInterval = 25000;  // ms
  std::int64_t pingTimeout = 20000;   // ms
  std::int64_t maxPayload = 1000000;  // bytes
};

// pingInterval and pingTimeout must be whole milliseconds within these bounds:
// outside them the open packet is malformed (no overflow, no zero timer).
inline constexpr std::int64_t kMinPingMs = 20;
inline constexpr std::int64_t kMaxPingMs = 3600000;

// Reads the JSON after the '0'; sid, pingInterval and pingTimeout are required.
std::optional<Handshake> parseHandshake(std::string_view data, std::string* why = nullptr);
// The whole open frame: 0{"sid":…,"upgrades":[],"pingInterval":…,"pingTimeout":…,"maxPayload":…}
std::string encodeOpenFrame(const Handshake& h);

// ---- Socket.IO (inside Engine.IO message packets) ----------------------------

enum class SioType : int {
  Connect = 0,
  Disconnect = 1,
  Event = 2,
  Ack = 3,
  ConnectError = 4,
  BinaryEvent = 5,
  BinaryAck = 6,
};

struct SioPacket {
  SioType type = SioType::Event;
  std::string nsp = "/";
  std::optional<std::uint64_t> ackId;
  std::optional<Json> data;  // absent when the packet carries no JSON
};

// Decodes the data of an Engine.IO message packet (what follows the '4').
// Rejects unknown types, binary packets, bad JSON and data of the wrong shape
// for its type (CONNECT: object, DISCONNECT: none, EVENT/ACK: array,
// CONNECT_ERROR: object or string). `why` gets a short reason.
std::optional<SioPacket> decodeSio(std::string_view data, std::string* why = nullptr,
                                  const JsonLimits& limits = {});

// The Engine.IO message frame for a packet: "4" + type [+ nsp ","] [+ ack] [+ JSON].
std::string encodeSioFrame(const SioPacket& p);

// An event as the application sees it.
struct Event {
  std::string name;
  Json payload;             // null when the event came with its name only
  bool hasPayload = false;  // ["name"] vs ["name", payload]
};

// Event names the reference implementation keeps for itself.
bool isReservedEventName(std::string_view name);

// Turns an EVENT packet into an event: the data must be an array whose first
// element is a non-reserved string. Extra elements after the payload are dropped.
std::optional<Event> eventFromPacket(SioPacket&& p, std::string* why = nullptr);

// 42["name"] and 42["name",payload]
std::string encodeEventFrame(std::string_view name);
std::string encodeEventFrame(std::string_view name, const Json& payload);

// 40 (client) and 40{"sid":…} (server answer)
std::string encodeConnectFrame();
std::string encodeConnectAnswerFrame(std::string_view sid);
// 44[/nsp,]{"message":…}
std::string encodeConnectErrorFrame(std::string_view message, std::string_view nsp = "/");

// JSON text for the wire: never throws on bad UTF-8 in strings (replaces it).
std::string dumpJson(const Json& j);

}  // namespace tapete::sio
