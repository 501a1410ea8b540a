// The frame decoder, as both sides run it on every WebSocket text frame:
// Engine.IO packet, open packet, Socket.IO packet, event. What decodes must
// encode back to the same thing.
#include <cstddef>
#include <cstdint>

#include "Checks.h"

using namespace tapete::sio;
using fuzzcheck::require;

// Input that a decoder refuses is a normal end and returns 0; only a broken rule aborts, through
// require.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzzcheck::quietLog();
  const std::string_view frame(reinterpret_cast<const char*>(data), size);
  auto eio = decodeEio(frame);
  if (!eio) return 0;

  if (eio->type == EioType::Open) {
    auto h = parseHandshake(eio->data);
    if (!h) return 0;
    require(h->pingInterval >= kMinPingMs && h->pingInterval <= kMaxPingMs &&
                h->pingTimeout >= kMinPingMs && h->pingTimeout <= kMaxPingMs,
            "ping values outside the bounds were taken");
    require(h->maxPayload > 0, "a maxPayload of zero or less was taken");
    // The encoder writes a whole frame, so it goes back through both steps, decodeEio and then
    // parseHandshake.
    auto again = parseHandshake(decodeEio(encodeOpenFrame(*h))->data);
    require(again && again->sid == h->sid && again->pingInterval == h->pingInterval &&
                again->pingTimeout == h->pingTimeout && again->maxPayload == h->maxPayload,
            "an open packet does not survive our own encoding");
    return 0;
  }
  if (eio->type != EioType::Message) return 0;

  auto p = decodeSio(eio->data);
  if (!p) return 0;
  // depthOf counts the outer array as 1, so [[1]] has depth 2.
  if (p->data) require(fuzzcheck::depthOf(*p->data) <= kMaxJsonDepth, "a packet deeper than the bound");
  const std::string encoded = encodeSioFrame(*p);
  // The encoded frame starts with the Engine.IO type, which decodeSio does not expect: "42[...]"
  // must go in as "2[...]".
  auto q = decodeSio(std::string_view(encoded).substr(1));
  require(q && q->type == p->type && q->nsp == p->nsp && q->ackId == p->ackId && q->data == p->data,
          "a packet does not survive our own encoding");

  if (p->type != SioType::Event) return 0;
  // The packet is moved from here, so its comparison with q has to come first.
  auto e = eventFromPacket(std::move(*p));
  if (!e) return 0;
  // An event without a payload must come back without one, not with a null, so each kind has its
  // own encoder call and hasPayload is compared below.
  const std::string f = e->hasPayload ? encodeEventFrame(e->name, e->payload) : encodeEventFrame(e->name);
  auto back = decodeSio(std::string_view(f).substr(1));
  require(back.has_value(), "an encoded event does not decode");
  auto e2 = eventFromPacket(std::move(*back));
  require(e2 && e2->name == e->name && e2->hasPayload == e->hasPayload && e2->payload == e->payload,
          "an event does not survive our own encoding");
  return 0;
}
