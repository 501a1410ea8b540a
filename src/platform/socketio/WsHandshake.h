#pragma once
// The server's half of the WebSocket opening handshake: the client's key is
// checked and answered with SHA-1 + base64 of key and the fixed GUID.

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace tapete::sio::ws {

std::array<std::uint8_t, 20> sha1(std::string_view data);
std::string base64(std::string_view bytes);

// A Sec-WebSocket-Key is 16 random bytes in base64: 22 characters and "==".
bool isValidKey(std::string_view key);
// The Sec-WebSocket-Accept value for a key.
std::string acceptKey(std::string_view key);

}  // namespace tapete::sio::ws
