// One payload reader (TAPETE_READER, the qualified name, set by the build),
// fed JSON text the way it arrives: through the peer JSON parser, then the
// reader. Readers outside GameOnLine name their header in TAPETE_READER_HEADER.
#include <cstddef>
#include <cstdint>

#include "Checks.h"
#include "GameOnLine/Mensajes.h"
#include "GameOnLine/RegistrosJson.h"
#ifdef TAPETE_READER_HEADER
#include TAPETE_READER_HEADER
#endif

namespace {

template <class R>
void check(const R& r) {
  // A kept raw value is sent back as received.
  if constexpr (requires { r.jugadoresJson; }) fuzzcheck::sendsBackUnchanged(r.jugadoresJson);
  if constexpr (requires { r.message->jugadoresJson; })
    if (r.message) fuzzcheck::sendsBackUnchanged(r.message->jugadoresJson);
  // A record the app writes reads back as itself.
  if constexpr (requires { GameOnLine::ToJson(r); r == r; }) {
    const auto again = TAPETE_READER(GameOnLine::ToJson(r), "fuzz");
    fuzzcheck::require(again && *again == r, "a record does not read back as written");
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzzcheck::quietLog();
  const auto j =
      tapete::sio::parsePeerJson(std::string_view(reinterpret_cast<const char*>(data), size));
  if (j.is_discarded()) return 0;
  fuzzcheck::require(fuzzcheck::depthOf(j) <= tapete::sio::kMaxJsonDepth, "a parsed value is deeper than the bound");
  if (auto r = TAPETE_READER(j, "fuzz")) check(*r);
  return 0;
}
