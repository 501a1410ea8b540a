#pragma once
// How a marked-up text is laid out in lines, and how a text is fitted to its box. Pure code over a
// font's measures, so the window backend rasterises exactly what a headless run measured.
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "engine/Graphic.h"
#include "engine/Types.h"
#include "engine/Utf8.h"

namespace tapete::engine {

// A font's measures in pixels at a pixel size. The window backend's fonts give them; a world
// without them fits nothing (every text is shown as set).
class TextMetrics {
 public:
  virtual ~TextMetrics() = default;
  virtual int width(std::string_view utf8, bool bold, int pixelSize) = 0;
  virtual int height(int pixelSize) = 0;    // of one line, the taller of both weights
  virtual int lineSkip(int pixelSize) = 0;  // from the top of one line to the next
};

// One unbreakable piece of a line: a word, a run of spaces, a sprite, or a forced break.
struct TextAtom {
  enum class Kind { Word, Space, Sprite, Newline } kind = Kind::Word;
  bool bold = false;
  std::string text;
  int sprite = -1;
};

std::vector<TextAtom> atomiseText(const std::vector<TextRun>& runs);

struct PlacedAtom {
  std::size_t atom = 0;  // index into the atoms
  int x = 0;
  int width = 0;
};
using TextLine = std::vector<PlacedAtom>;

// Byte offset where a word wider than `maxWidth` is cut: the longest start that fits, at least one
// character.
template <class Measure>
std::size_t cutWordAt(const TextAtom& word, int maxWidth, Measure&& width) {
  std::size_t end = nextCharStart(word.text, 0);
  for (std::size_t next = end; next < word.text.size(); end = next) {
    next = nextCharStart(word.text, end);
    TextAtom part{TextAtom::Kind::Word, word.bold, word.text.substr(0, next), -1};
    if (width(part) > maxWidth) break;
  }
  return end;
}

// Greedy line breaking at wrapWidth pixels (0: only at forced breaks); spaces at a wrap point are
// dropped, words split only when one alone is wider than a line (then at characters, into atoms
// of their own). `width` of an atom as the caller measures it.
template <class Measure>
std::vector<TextLine> breakLines(std::vector<TextAtom>& atoms, int wrapWidth, Measure&& width) {
  if (wrapWidth > 0) {
    for (std::size_t i = 0; i < atoms.size(); ++i) {
      if (atoms[i].kind != TextAtom::Kind::Word || width(atoms[i]) <= wrapWidth) continue;
      const std::size_t cut = cutWordAt(atoms[i], wrapWidth, width);
      if (cut >= atoms[i].text.size()) continue;
      TextAtom rest{TextAtom::Kind::Word, atoms[i].bold, atoms[i].text.substr(cut), -1};
      atoms[i].text.resize(cut);
      atoms.insert(atoms.begin() + static_cast<std::ptrdiff_t>(i) + 1, std::move(rest));
    }
  }
  std::vector<TextLine> lines(1);
  int x = 0;
  bool afterWrap = false;
  std::vector<PlacedAtom> pendingSpaces;
  int pendingWidth = 0;
  for (std::size_t i = 0; i < atoms.size(); ++i) {
    const TextAtom& atom = atoms[i];
    if (atom.kind == TextAtom::Kind::Newline) {
      lines.emplace_back();
      x = 0;
      afterWrap = false;
      pendingSpaces.clear();
      pendingWidth = 0;
      continue;
    }
    const int w = width(atom);
    if (atom.kind == TextAtom::Kind::Space) {
      if (afterWrap && lines.back().empty()) continue;
      pendingSpaces.push_back({i, 0, w});
      pendingWidth += w;
      continue;
    }
    TextLine* line = &lines.back();
    if (wrapWidth > 0 && !line->empty() && x + pendingWidth + w > wrapWidth) {
      lines.emplace_back();
      line = &lines.back();
      x = 0;
      afterWrap = true;
      pendingSpaces.clear();
      pendingWidth = 0;
    }
    for (PlacedAtom& s : pendingSpaces) {
      s.x = x;
      x += s.width;
      line->push_back(s);
    }
    pendingSpaces.clear();
    pendingWidth = 0;
    line->push_back({i, x, w});
    x += w;
  }
  return lines;
}

// What a text shows in a box: the text (cut with an ellipsis when it cannot fit), the font size
// and the extent of the laid-out block, in design units.
struct FittedText {
  std::string text;
  float fontSize = 0.0f;
  Vec2 extent;
};

inline constexpr std::string_view kEllipsis = "\xE2\x80\xA6";  // U+2026

// Lays `text` out in a box of `box` design units drawn at `scale` pixels per unit. A text with a
// fit floor (Text::minFontSize) shrinks toward it until the block fits the box, and at the floor
// keeps the lines that fit the height, cutting any that is too wide (and the last kept one, when
// lines were dropped) with an ellipsis. Without a floor the text is only measured.
FittedText fitText(const Text& text, Vec2 box, float scale, TextMetrics& metrics);

}  // namespace tapete::engine
