/*
 * Computes the answer to a client's handshake key. isValidKey() checks the key's form; acceptKey()
 * joins it to the GUID, hashes the result with sha1() and encodes the 20-byte digest with
 * base64(). sha1() pads its input and feeds it to block() in pieces of 64 bytes. Nothing is kept
 * between calls.
 */
#include "platform/socketio/WsHandshake.h"

#include <cstring>

namespace tapete::sio::ws {

namespace {

constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// n must be 1 to 31, since a shift by 32 is undefined; the callers use 1, 5 and 30.
std::uint32_t rotl(std::uint32_t x, int n) { return (x << n) | (x >> (32 - n)); }

// Mixes 64 bytes into h, which carries the hash from block to block, so blocks must be fed in
// order. The 16 big-endian words are stretched to 80, one per round.
void block(std::uint32_t h[5], const std::uint8_t* p) {
  std::uint32_t w[80];
  for (int i = 0; i < 16; ++i)
    w[i] = std::uint32_t(p[4 * i]) << 24 | std::uint32_t(p[4 * i + 1]) << 16 |
           std::uint32_t(p[4 * i + 2]) << 8 | std::uint32_t(p[4 * i + 3]);
  for (int i = 16; i < 80; ++i) w[i] = rotl(w[i - 3] ^ w[i - 8] ^ w[i - 14] ^ w[i - 16], 1);
  std::uint32_t a = h[0], b = h[1], c = h[2], d = h[3], e = h[4];
  for (int i = 0; i < 80; ++i) {
    std::uint32_t f, k;
    if (i < 20) {
      f = (b & c) | (~b & d);
      k = 0x5A827999;
    } else if (i < 40) {
      f = b ^ c ^ d;
      k = 0x6ED9EBA1;
    } else if (i < 60) {
      f = (b & c) | (b & d) | (c & d);
      k = 0x8F1BBCDC;
    } else {
      f = b ^ c ^ d;
      k = 0xCA62C1D6;
    }
    const std::uint32_t t = rotl(a, 5) + f + e + k + w[i];
    e = d;
    d = c;
    c = rotl(b, 30);
    b = a;
    a = t;
  }
  h[0] += a;
  h[1] += b;
  h[2] += c;
  h[3] += d;
  h[4] += e;
}

}  // namespace

std::array<std::uint8_t, 20> sha1(std::string_view data) {
  std::uint32_t h[5] = {0x67452301, 0xEFCDAB89, 0x98BADCFE, 0x10325476, 0xC3D2E1F0};
  const auto* p = reinterpret_cast<const std::uint8_t*>(data.data());
  std::size_t left = data.size();
  for (; left >= 64; left -= 64, p += 64) block(h, p);
  // The tail, a 1 bit, zeros, and the length in bits: one or two more blocks.
  std::uint8_t tail[128] = {};
  std::memcpy(tail, p, left);
  tail[left] = 0x80;
  // The padding needs 9 bytes: 0x80 and the 8-byte length. With 55 bytes left over one block is
  // enough, with 56 it takes two. A 24-character key plus the 36-character GUID is 60 bytes, hence
  // two blocks.
  const std::size_t blocks = left + 9 > 64 ? 2 : 1;
  const std::uint64_t bits = std::uint64_t(data.size()) * 8;
  for (int i = 0; i < 8; ++i) tail[blocks * 64 - 1 - i] = std::uint8_t(bits >> (8 * i));
  for (std::size_t i = 0; i < blocks; ++i) block(h, tail + 64 * i);
  std::array<std::uint8_t, 20> out{};
  for (int i = 0; i < 20; ++i) out[i] = std::uint8_t(h[i / 4] >> (24 - 8 * (i % 4)));
  return out;
}

std::string base64(std::string_view bytes) {
  std::string out;
  out.reserve((bytes.size() + 2) / 3 * 4);
  const auto* p = reinterpret_cast<const std::uint8_t*>(bytes.data());
  std::size_t i = 0;
  for (; i + 3 <= bytes.size(); i += 3) {
    const std::uint32_t v = std::uint32_t(p[i]) << 16 | std::uint32_t(p[i + 1]) << 8 | p[i + 2];
    for (int s = 18; s >= 0; s -= 6) out += kAlphabet[(v >> s) & 63];
  }
  // A SHA-1 digest leaves 2 of its 20 bytes here: they become three characters and one "=", 28
  // characters in all. A single byte left over gives two characters and "==".
  if (const std::size_t rest = bytes.size() - i; rest > 0) {
    const std::uint32_t v = std::uint32_t(p[i]) << 16 | (rest == 2 ? std::uint32_t(p[i + 1]) << 8 : 0);
    out += kAlphabet[(v >> 18) & 63];
    out += kAlphabet[(v >> 12) & 63];
    out += rest == 2 ? kAlphabet[(v >> 6) & 63] : '=';
    out += '=';
  }
  return out;
}

bool isValidKey(std::string_view key) {
  if (key.size() != 24 || key.substr(22) != "==") return false;
  // strchr() also finds the terminator of kAlphabet, so a zero byte in the key needs its own test.
  for (const char c : key.substr(0, 22))
    if (std::strchr(kAlphabet, c) == nullptr || c == '\0') return false;
  return true;
}

// The key is hashed as the text the client sent, not decoded first, and its form is not checked
// here.
std::string acceptKey(std::string_view key) {
  std::string s(key);
  s += "258EAFA5-E914-47DA-95CA-C5AB0DC85B11";
  const auto d = sha1(s);
  return base64(std::string_view(reinterpret_cast<const char*>(d.data()), d.size()));
}

}  // namespace tapete::sio::ws
