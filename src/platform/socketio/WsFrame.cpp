/*
 * Builds the headers of outgoing frames and turns incoming bytes into items. FrameReader::next()
 * gathers a header in head_, startFrame() decodes and checks it, and next() then takes the
 * payload, in place when it is all there or through msg_ and ctl_ when it comes in pieces, before
 * text() or control() makes the item. All progress is kept in members, so a call can stop at any
 * byte and the next one resumes there. Once discard_ is set, data frames are dropped while control
 * frames go on coming out.
 */
#include "platform/socketio/WsFrame.h"

#include <algorithm>
#include <cstring>

namespace tapete::sio::ws {

namespace {

bool isControl(Op op) { return (static_cast<std::uint8_t>(op) & 0x8) != 0; }

bool isKnown(std::uint8_t op) { return op <= 2 || (op >= 8 && op <= 10); }

// Codes a peer may put in a close frame.
bool isValidCloseCode(std::uint16_t c) {
  return (c >= 1000 && c <= 1003) || (c >= 1007 && c <= 1014) || (c >= 3000 && c <= 4999);
}

// Needs two bytes to know the full length, so next() asks again as bytes arrive. A second byte of
// 0xFE means masked with a 16-bit length: 2 + 2 + 4 = 8. The largest result, 14, is the size of
// head_.
std::size_t headerSize(const std::uint8_t* h, std::size_t have) {
  if (have < 2) return 2;
  const std::uint8_t len7 = h[1] & 0x7F;
  return 2 + (len7 == 126 ? 2 : len7 == 127 ? 8 : 0) + ((h[1] & 0x80) ? 4 : 0);
}

// pos carries the place in the mask from one piece of a payload to the next: after 5 bytes it is
// 1, so the next piece starts with mask[1].
void unmask(char* p, std::size_t n, const std::uint8_t mask[4], std::uint8_t& pos) {
  for (std::size_t i = 0; i < n; ++i) p[i] = static_cast<char>(p[i] ^ mask[(pos + i) & 3]);
  pos = static_cast<std::uint8_t>((pos + n) & 3);
}

}  // namespace

std::size_t writeHeader(std::uint8_t* out, Op op, std::size_t size) {
  out[0] = static_cast<std::uint8_t>(0x80 | static_cast<std::uint8_t>(op));
  if (size < 126) {
    out[1] = static_cast<std::uint8_t>(size);
    return 2;
  }
  // 126 in the length field announces a 16-bit big-endian length: 300 bytes go out as 126, 0x01,
  // 0x2C.
  if (size <= 0xFFFF) {
    out[1] = 126;
    out[2] = static_cast<std::uint8_t>(size >> 8);
    out[3] = static_cast<std::uint8_t>(size);
    return 4;
  }
  out[1] = 127;
  for (int i = 0; i < 8; ++i) out[2 + i] = static_cast<std::uint8_t>(std::uint64_t(size) >> (56 - 8 * i));
  return 10;
}

bool isValidUtf8(std::string_view s) {
  const auto* p = reinterpret_cast<const std::uint8_t*>(s.data());
  const auto* end = p + s.size();
  while (p < end) {
    // Most text is ASCII: eight bytes at a time.
    if (end - p >= 8) {
      std::uint64_t w;
      std::memcpy(&w, p, 8);
      // A high bit in any of the eight bytes leaves the work to the byte-wise path below. The mask
      // is the same for every byte, so the machine's byte order does not matter.
      if ((w & 0x8080808080808080ull) == 0) {
        p += 8;
        continue;
      }
    }
    const std::uint8_t c = *p;
    if (c < 0x80) {
      ++p;
      continue;
    }
    int n;
    std::uint8_t lo = 0x80, hi = 0xBF;  // bounds of the second byte
    // 0xC0 and 0xC1 are left out because they could only start overlong forms of ASCII.
    if (c >= 0xC2 && c <= 0xDF) {
      n = 1;
    } else if (c >= 0xE0 && c <= 0xEF) {
      n = 2;
      if (c == 0xE0) lo = 0xA0;  // overlong
      if (c == 0xED) hi = 0x9F;  // surrogates
    } else if (c >= 0xF0 && c <= 0xF4) {
      n = 3;
      if (c == 0xF0) lo = 0x90;  // overlong
      if (c == 0xF4) hi = 0x8F;  // past U+10FFFF
    } else {
      return false;
    }
    // A sequence cut off by the end of the text is invalid, so a fragmented message has to be
    // assembled before it is checked: a character may be split between two frames.
    if (end - p <= n) return false;
    if (p[1] < lo || p[1] > hi) return false;
    for (int i = 2; i <= n; ++i)
      if ((p[i] & 0xC0) != 0x80) return false;
    p += n + 1;
  }
  return true;
}

// The item keeps only a view of why, so the text must outlive it; the callers pass string
// literals.
Item FrameReader::fail(std::uint16_t code, const char* why) { return {Item::Error, why, code}; }

Item FrameReader::startFrame(std::size_t maxPayload) {
  const std::uint8_t b0 = head_[0], b1 = head_[1];
  const std::uint8_t len7 = b1 & 0x7F;
  std::uint64_t len = len7;
  std::size_t at = 2;
  if (len7 == 126) {
    len = std::uint64_t(head_[2]) << 8 | head_[3];
    at = 4;
  } else if (len7 == 127) {
    len = 0;
    for (int i = 0; i < 8; ++i) len = len << 8 | head_[2 + i];
    at = 10;
  }
  // The next frame's header starts from nothing; the bytes in head_ stay readable for the rest of
  // this call.
  headLen_ = 0;
  if (len >> 63) {
    // No way to find the next frame after this one.
    failed_ = true;
    return fail(kProtocolError, "frame length past 63 bits");
  }
  std::memcpy(mask_, head_ + at, 4);
  maskPos_ = 0;
  left_ = len;
  op_ = static_cast<Op>(b0 & 0x0F);
  fin_ = (b0 & 0x80) != 0;
  inFrame_ = true;
  // A refused frame is skipped whole, and so is every data frame after it:
  // the connection is closing, and only the peer's close still matters.
  auto refuse = [&](std::uint16_t code, const char* why) {
    skip_ = true;
    discard_ = true;
    return fail(code, why);
  };
  if (b0 & 0x70) return refuse(kProtocolError, "reserved bits set");
  if (!isKnown(b0 & 0x0F)) return refuse(kProtocolError, "unknown opcode");
  if (!(b1 & 0x80)) return refuse(kProtocolError, "unmasked frame");
  // Control frames are settled before discard_ and inMessage_ are looked at. A ping between two
  // fragments therefore leaves the message state alone, and a close still comes out after an
  // error.
  if (isControl(op_)) {
    if (!fin_) return refuse(kProtocolError, "fragmented control frame");
    if (len > 125) return refuse(kProtocolError, "control frame over 125 bytes");
    return {};
  }
  if (discard_) return {};
  if (op_ == Op::Continuation && !inMessage_) return refuse(kProtocolError, "continuation without a message");
  if (op_ != Op::Continuation && inMessage_) return refuse(kProtocolError, "new message inside a fragmented one");
  if (op_ == Op::Binary) return refuse(kProtocolError, "binary frame");
  // Checked from the header, before any payload is stored, and counting the fragments already in
  // msg_: with a limit of 1000000, a fragment of 600000 passes and a following one of 500000 is
  // refused.
  if (len > maxPayload || msg_.size() + len > maxPayload) return refuse(kTooBig, "message too big");
  inMessage_ = !fin_;
  return {};
}

Item FrameReader::text(std::string_view s) {
  if (!isValidUtf8(s)) {
    discard_ = true;
    return fail(kInvalidData, "text message not valid UTF-8");
  }
  return {Item::Text, s};
}

Item FrameReader::control(std::string_view s) {
  switch (op_) {
    case Op::Ping: return {Item::Ping, s};
    case Op::Pong: return {Item::Pong, s};
    default: break;
  }
  if (s.empty()) return {Item::Close, {}, kNoStatus};
  if (s.size() == 1) return fail(kProtocolError, "close frame of one byte");
  // The code is big-endian: 0x03 0xE8 is 1000. Without the casts to uint8_t a byte such as 0xE8
  // could be sign-extended and spoil the result.
  const auto code = static_cast<std::uint16_t>(std::uint8_t(s[0]) << 8 | std::uint8_t(s[1]));
  if (!isValidCloseCode(code)) return fail(kProtocolError, "close code not allowed");
  if (!isValidUtf8(s.substr(2))) return fail(kInvalidData, "close reason not valid UTF-8");
  return {Item::Close, s.substr(2), code};
}

Item FrameReader::next(std::span<char>& in, std::size_t maxPayload) {
  // What the last item pointed to; a large message gives its memory back.
  if (releaseMsg_) std::string().swap(msg_);
  // Clearing is enough here, as ctl_ holds at most 125 bytes.
  if (releaseCtl_) ctl_.clear();
  releaseMsg_ = releaseCtl_ = false;
  for (;;) {
    if (failed_) {
      in = {};
      return {};
    }
    if (!inFrame_) {
      for (std::size_t need; headLen_ < (need = headerSize(head_, headLen_));) {
        if (in.empty()) return {};
        const std::size_t k = std::min(need - headLen_, in.size());
        std::memcpy(head_ + headLen_, in.data(), k);
        headLen_ = static_cast<std::uint8_t>(headLen_ + k);
        in = in.subspan(k);
      }
      // On an error the header is already taken but the payload is not; skip_ makes the following
      // calls drop it.
      if (Item e = startFrame(maxPayload); e.kind == Item::Error) return e;
    }
    const bool ctl = isControl(op_);
    // skip_ drops the current frame whatever its kind; discard_ drops data frames only.
    const bool drop = skip_ || (!ctl && discard_);
    // The whole payload is here and nothing is being assembled: in place.
    if (left_ <= in.size() && (drop || (ctl ? ctl_.empty() : msg_.empty() && fin_ && op_ != Op::Continuation))) {
      const auto n = static_cast<std::size_t>(left_);
      char* p = in.data();
      in = in.subspan(n);
      inFrame_ = false;
      if (drop) {
        skip_ = false;
        continue;
      }
      // The view made here points into the caller's buffer, which must stay untouched until the
      // item has been used.
      unmask(p, n, mask_, maskPos_);
      const std::string_view s(p, n);
      return ctl ? control(s) : text(s);
    }
    const auto k = static_cast<std::size_t>(std::min<std::uint64_t>(left_, in.size()));
    if (!drop) {
      unmask(in.data(), k, mask_, maskPos_);
      (ctl ? ctl_ : msg_).append(in.data(), k);
    }
    in = in.subspan(k);
    left_ -= k;
    // Bytes still missing means in is used up; left_ and maskPos_ tell the next call where to go
    // on.
    if (left_ > 0) return {};
    inFrame_ = false;
    if (drop) {
      skip_ = false;
      continue;
    }
    if (ctl) {
      releaseCtl_ = true;
      return control(ctl_);
    }
    // The fragment stays in msg_ and the loop reads the next header, which may belong to a control
    // frame.
    if (!fin_) continue;
    releaseMsg_ = true;
    return text(msg_);
  }
}

}  // namespace tapete::sio::ws
