#pragma once

#include <cmath>
#include <cstdint>

namespace tapete::engine {

// Design space: 1280 x 720 units, origin at the top-left, x to the right, y down.
inline constexpr float kDesignWidth = 1280.0f;
inline constexpr float kDesignHeight = 720.0f;

struct Vec2 {
  float x = 0.0f;
  float y = 0.0f;

  constexpr Vec2() = default;
  constexpr Vec2(float x_, float y_) : x(x_), y(y_) {}

  constexpr Vec2 operator+(Vec2 o) const { return {x + o.x, y + o.y}; }
  constexpr Vec2 operator-(Vec2 o) const { return {x - o.x, y - o.y}; }
  constexpr Vec2 operator-() const { return {-x, -y}; }
  constexpr Vec2 operator*(float s) const { return {x * s, y * s}; }
  constexpr Vec2 operator/(float s) const { return {x / s, y / s}; }
  constexpr Vec2& operator+=(Vec2 o) { x += o.x; y += o.y; return *this; }
  constexpr Vec2& operator-=(Vec2 o) { x -= o.x; y -= o.y; return *this; }
  constexpr bool operator==(const Vec2&) const = default;

  float length() const { return std::sqrt(x * x + y * y); }
};

inline float distance(Vec2 a, Vec2 b) { return (a - b).length(); }

// Steps `from` toward `to` by at most `maxStep`; a shorter remaining distance is covered exactly.
inline Vec2 moveTowards(Vec2 from, Vec2 to, float maxStep) {
  Vec2 d = to - from;
  float len = d.length();
  if (len <= maxStep || len == 0.0f) return to;
  return from + d * (maxStep / len);
}

// Axis-aligned rectangle: top-left corner and size.
struct Rect {
  float x = 0.0f;
  float y = 0.0f;
  float w = 0.0f;
  float h = 0.0f;

  constexpr Vec2 centre() const { return {x + w * 0.5f, y + h * 0.5f}; }
  constexpr bool contains(Vec2 p) const { return p.x >= x && p.x <= x + w && p.y >= y && p.y <= y + h; }
  constexpr bool operator==(const Rect&) const = default;
};

// Colour as red, green, blue and opacity bytes.
struct Color {
  std::uint8_t r = 255;
  std::uint8_t g = 255;
  std::uint8_t b = 255;
  std::uint8_t a = 255;
  constexpr bool operator==(const Color&) const = default;
};

inline constexpr Color kWhite{255, 255, 255, 255};
inline constexpr Color kBlack{0, 0, 0, 255};
inline constexpr Color kClear{0, 0, 0, 0};

using NodeId = std::uint64_t;

}  // namespace tapete::engine
