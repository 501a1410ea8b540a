#pragma once
// WebSocket frames as the server side sees them: the headers of the frames it
// sends (unmasked, never fragmented) and a reader for the frames a client
// sends. Pure code, no I/O.

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace tapete::sio::ws {

enum class Op : std::uint8_t { Continuation = 0, Text = 1, Binary = 2, Close = 8, Ping = 9, Pong = 10 };

// Close codes.
inline constexpr std::uint16_t kNormal = 1000;
inline constexpr std::uint16_t kProtocolError = 1002;
inline constexpr std::uint16_t kNoStatus = 1005;  // a close frame without a code
inline constexpr std::uint16_t kInvalidData = 1007;
inline constexpr std::uint16_t kTooBig = 1009;

// Longest header of a frame the server sends.
inline constexpr std::size_t kMaxHeader = 10;
// Writes the header of a final, unmasked frame of `size` payload bytes;
// returns its length.
std::size_t writeHeader(std::uint8_t* out, Op op, std::size_t size);
// The length writeHeader() gives for `size` payload bytes.
constexpr std::size_t headerLength(std::size_t size) { return size < 126 ? 2 : size <= 0xFFFF ? 4 : 10; }

// Strict UTF-8: no overlong forms, no surrogates, nothing past U+10FFFF.
bool isValidUtf8(std::string_view s);

// One thing the reader found.
struct Item {
  enum Kind { NeedMore, Text, Ping, Pong, Close, Error };
  Kind kind = NeedMore;
  // Text: the whole message; Ping/Pong: the payload; Close: the reason;
  // Error: why, for the log.
  std::string_view data;
  // Close: the peer's code (kNoStatus when it gave none); Error: the code to
  // close the connection with.
  std::uint16_t code = 0;
};

// Reads what a client sends, from bytes in whatever pieces they arrive:
// masked frames with the RSV bits clear and a known opcode; control frames
// final and at most 125 bytes (they may come between the frames of a
// message); text messages in one or more frames, at most maxPayload bytes,
// valid UTF-8. A binary message is refused. Holds bytes only while a frame or
// message is unfinished. After an Error the connection is closing: data
// frames are skipped from then on (the refused frame whole), control frames
// still come out, so the peer's close can be seen.
class FrameReader {
 public:
  // Takes bytes from the front of `in`, unmasking them in place, up to and
  // including the next item. NeedMore once all of `in` is taken without a
  // whole item. An item's data stays valid until the next call (it may point
  // into `in`).
  Item next(std::span<char>& in, std::size_t maxPayload);

  // From now on data frames are skipped whatever their size or kind (the
  // connection is closing); control frames still come out.
  void discardData() { discard_ = true; }

  // Bytes kept for an unfinished frame or message.
  std::size_t held() const { return msg_.capacity() + ctl_.capacity(); }

 private:
  Item startFrame(std::size_t maxPayload);
  Item text(std::string_view s);
  Item control(std::string_view s);
  Item fail(std::uint16_t code, const char* why);

  std::string msg_;  // a message's payload so far, when it spans frames or reads
  std::string ctl_;  // a control frame's payload so far, when it spans reads
  std::uint64_t left_ = 0;  // payload bytes of the current frame still to come
  std::uint8_t head_[14] = {};
  std::uint8_t mask_[4] = {};
  std::uint8_t headLen_ = 0;
  std::uint8_t maskPos_ = 0;
  Op op_ = Op::Continuation;
  bool inFrame_ = false;         // the header is read, the payload is coming
  bool fin_ = false;
  bool inMessage_ = false;  // a message's first frame came, its last not yet
  bool discard_ = false;
  bool skip_ = false;  // the current frame was refused: its payload is dropped
  bool failed_ = false;
  bool releaseMsg_ = false;  // the last item was the message in msg_
  bool releaseCtl_ = false;  // or the control frame in ctl_
};

}  // namespace tapete::sio::ws
