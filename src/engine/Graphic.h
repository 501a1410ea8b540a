#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "engine/Types.h"

namespace tapete::engine {

// A picture: sprite `sprite` of the sheet named `sheet` (assets/sheets/<sheet>.png/.json), drawn
// stretched over the node's rect and multiplied by `color` (tint and opacity).
struct Image {
  std::string sheet;
  int sprite = 0;
  Color color = kWhite;
  bool preserveAspect = false;  // fit inside the rect keeping the sprite's proportions
};

// A filled rectangle (panels, backgrounds).
struct Panel {
  Color color = kWhite;
};

enum class HAlign { Left, Center, Right };
enum class VAlign { Top, Middle, Bottom };

// A text: UTF-8 with optional markup `<b>`...`</b>` (bold) and `<sprite=N>` (sprite N of
// `spriteSheet`, drawn inline at the height of a line). Every setter bumps generation(), a number
// unique across all texts, so a renderer can cache the rasterised result per generation.
class Text {
 public:
  Text();
  explicit Text(std::string text, float fontSize = 24.0f, Color color = kBlack);

  const std::string& text() const { return text_; }
  void setText(std::string text);

  float fontSize() const { return fontSize_; }
  void setFontSize(float size);

  Color color() const { return color_; }
  void setColor(Color color);

  HAlign hAlign() const { return hAlign_; }
  VAlign vAlign() const { return vAlign_; }
  void setAlignment(HAlign h, VAlign v = VAlign::Middle);

  bool bold() const { return bold_; }  // base weight; `<b>` turns bold on inside a plain text
  void setBold(bool bold);

  bool wrap() const { return wrap_; }  // wrap at the node's width
  void setWrap(bool wrap);

  bool richText() const { return richText_; }  // false: markup is shown as typed
  void setRichText(bool rich);

  const std::string& spriteSheet() const { return spriteSheet_; }
  void setSpriteSheet(std::string sheet);

  std::uint64_t generation() const { return generation_; }

 private:
  void touch();

  std::string text_;
  float fontSize_ = 24.0f;
  Color color_ = kBlack;
  HAlign hAlign_ = HAlign::Center;
  VAlign vAlign_ = VAlign::Middle;
  bool bold_ = false;
  bool wrap_ = true;
  bool richText_ = true;
  std::string spriteSheet_;
  std::uint64_t generation_ = 0;
};

// What a node shows: nothing, a picture, a filled rectangle or a text.
using Graphic = std::variant<std::monostate, Image, Panel, Text>;

// One run of a marked-up text, in order: a piece of text with its weight, or an inline sprite.
struct TextRun {
  enum class Kind { Text, Sprite };
  Kind kind = Kind::Text;
  std::string text;  // Kind::Text
  bool bold = false;
  int sprite = -1;   // Kind::Sprite
  bool operator==(const TextRun&) const = default;
};

// Splits markup into runs. Recognised tags: <b>, </b>, <sprite=N>, <sprite index=N>; anything else
// (an unknown or malformed tag, a lone '<') stays literal text. `baseBold` is the weight outside <b>.
// With richText false the whole string is one literal run.
std::vector<TextRun> parseMarkup(std::string_view text, bool baseBold = false, bool richText = true);

}  // namespace tapete::engine
