/*
 * Keeps each text's generation number in step with its content: a setter that changes something
 * takes a fresh number, which outdates the last fit and anything cached under the old one, while
 * setting an equal value leaves both valid.
 */
#include "engine/Graphic.h"

#include <atomic>

namespace tapete::engine {

namespace {
std::uint64_t nextGeneration() {
  // Numbers start at 1, so a new text never matches the 0 of an empty Fit and begins unmeasured.
  // The atomic increment keeps them distinct across threads.
  static std::atomic<std::uint64_t> counter{0};
  return ++counter;
}
}  // namespace

Text::Text() : generation_(nextGeneration()) {}

Text::Text(std::string text, float fontSize, Color color)
    : text_(std::move(text)), fontSize_(fontSize), color_(color), generation_(nextGeneration()) {}

void Text::touch() { generation_ = nextGeneration(); }

void Text::setText(std::string text) {
  if (text == text_) return;
  text_ = std::move(text);
  touch();
}
void Text::setFontSize(float size) {
  if (size == fontSize_) return;
  fontSize_ = size;
  touch();
}
void Text::setColor(Color color) {
  if (color == color_) return;
  color_ = color;
  touch();
}
void Text::setAlignment(HAlign h, VAlign v) {
  if (h == hAlign_ && v == vAlign_) return;
  hAlign_ = h;
  vAlign_ = v;
  touch();
}
void Text::setBold(bool bold) {
  if (bold == bold_) return;
  bold_ = bold;
  touch();
}
void Text::setWrap(bool wrap) {
  if (wrap == wrap_) return;
  wrap_ = wrap;
  touch();
}
void Text::setRichText(bool rich) {
  if (rich == richText_) return;
  richText_ = rich;
  touch();
}
void Text::setFit(float minFontSize) {
  if (minFontSize == minFontSize_) return;
  minFontSize_ = minFontSize;
  touch();
}
void Text::setSpriteSheet(std::string sheet) {
  if (sheet == spriteSheet_) return;
  spriteSheet_ = std::move(sheet);
  touch();
}

}  // namespace tapete::engine
