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

// The smallest size a text fitted to its box is drawn at before it is cut (design units).
inline constexpr float kSmallestFittedFont = 13.0f;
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

  // Fit to the node's box: a text wider or taller than its box is drawn smaller, down to this
  // size, and then cut with an ellipsis. 0 (the default): drawn as set, whatever its length. For
  // every label that shows what a player or the server wrote.
  float minFontSize() const { return minFontSize_; }
  void setFit(float minFontSize = kSmallestFittedFont);

  std::uint64_t generation() const { return generation_; }

  // What is drawn, once the world has fitted the text to its box (World::fitTexts); the text as
  // set until then. extent() is the laid-out block in the node's units, (0,0) when not measured.
  const std::string& drawnText() const { return fitted() ? fitted_.text : text_; }
  float drawnFontSize() const { return fitted() ? fitted_.fontSize : fontSize_; }
  Vec2 extent() const { return fitted() ? fitted_.extent : Vec2{}; }
  bool measured() const { return fitted(); }

  // The world's record of the last fit: what it was fitted for, and the result.
  struct Fit {
    std::uint64_t generation = 0;
    Vec2 box;
    float scale = 0.0f;
    std::string text;
    float fontSize = 0.0f;
    Vec2 extent;
  };
  const Fit& fit() const { return fitted_; }
  void setFitted(Fit fit) { fitted_ = std::move(fit); }  // leaves generation() as it is

 private:
  void touch();
  bool fitted() const { return fitted_.generation == generation_; }

  std::string text_;
  float fontSize_ = 24.0f;
  Color color_ = kBlack;
  HAlign hAlign_ = HAlign::Center;
  VAlign vAlign_ = VAlign::Middle;
  bool bold_ = false;
  bool wrap_ = true;
  bool richText_ = true;
  std::string spriteSheet_;
  float minFontSize_ = 0.0f;
  std::uint64_t generation_ = 0;
  Fit fitted_;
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
