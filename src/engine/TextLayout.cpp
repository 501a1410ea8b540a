/*
 * Breaks marked-up text into measured lines and, where a box is too small, shrinks or shortens it.
 * fitText drives the work: parsed runs become atoms, breakLines places the atoms on lines, and
 * layout joins each line into pieces that the font measures. If the block overflows and the text
 * has a fit floor, the pixel size goes down step by step; at the floor, lines are dropped or cut
 * and written back as markup. Fitting works in whole pixels, and the result is divided by the
 * scale to give design units.
 */
#include "engine/TextLayout.h"

#include <algorithm>
#include <cmath>

#include "engine/Utf8.h"

namespace tapete::engine {

// Atoms do not cross runs, so a word that changes weight midway becomes two Word atoms and a line
// may wrap between them. "a  b\n" gives Word, Space (both blanks), Word, Newline.
std::vector<TextAtom> atomiseText(const std::vector<TextRun>& runs) {
  std::vector<TextAtom> atoms;
  for (const TextRun& run : runs) {
    const bool bold = run.bold;
    if (run.kind == TextRun::Kind::Sprite) {
      atoms.push_back({TextAtom::Kind::Sprite, bold, {}, run.sprite});
      continue;
    }
    const std::string& t = run.text;
    std::size_t i = 0;
    while (i < t.size()) {
      if (t[i] == '\n') {
        atoms.push_back({TextAtom::Kind::Newline, bold, {}, -1});
        ++i;
        continue;
      }
      // Dropped, so "\r\n" makes one line break; it still ends the atom before it.
      if (t[i] == '\r') {
        ++i;
        continue;
      }
      const bool space = t[i] == ' ' || t[i] == '\t';
      std::size_t j = i;
      while (j < t.size() && t[j] != '\n' && t[j] != '\r' && ((t[j] == ' ' || t[j] == '\t') == space)) ++j;
      std::string piece = t.substr(i, j - i);
      if (space) std::replace(piece.begin(), piece.end(), '\t', ' ');
      atoms.push_back({space ? TextAtom::Kind::Space : TextAtom::Kind::Word, bold, std::move(piece), -1});
      i = j;
    }
  }
  return atoms;
}

namespace {

// A piece of one line as drawn: text of one weight, or a sprite.
struct Piece {
  bool bold = false;
  int sprite = -1;  // >= 0: a sprite, no text
  std::string text;
};

// Sizes are in pixels; widths[i] belongs to lines[i], and width is the largest of them.
struct Block {
  std::vector<std::vector<Piece>> lines;
  std::vector<int> widths;
  int width = 0;
  int height = 0;
};

// Ties the font to one pixel size, so each size tried needs its own Measurer.
class Measurer {
 public:
  Measurer(TextMetrics& m, int px) : m_(m), px_(px), spriteSize_(m.height(px)) {}

  // Neighbouring text of one weight is measured as one string, as it is rasterised.
  int width(const std::vector<Piece>& pieces) const {
    int w = 0;
    for (const Piece& p : pieces) w += p.sprite >= 0 ? spriteSize_ : m_.width(p.text, p.bold, px_);
    return w;
  }
  int atomWidth(const TextAtom& a) const {
    return a.kind == TextAtom::Kind::Sprite ? spriteSize_ : m_.width(a.text, a.bold, px_);
  }
  // The last line counts its height, not its skip: 3 lines of height 20 and skip 24 give 2 * 24 +
  // 20 = 68.
  int blockHeight(std::size_t lines) const {
    return static_cast<int>(lines > 0 ? lines - 1 : 0) * lineSkip() + m_.height(px_);
  }
  int lineHeight() const { return m_.height(px_); }
  // Never below the line height, so lines cannot overlap when a font reports a smaller skip.
  int lineSkip() const { return std::max(m_.lineSkip(px_), m_.height(px_)); }

 private:
  TextMetrics& m_;
  int px_;
  int spriteSize_;
};

void append(std::vector<Piece>& pieces, bool bold, int sprite, std::string_view text) {
  if (sprite < 0 && !pieces.empty() && pieces.back().sprite < 0 && pieces.back().bold == bold) {
    pieces.back().text += text;
    return;
  }
  pieces.push_back({bold, sprite, std::string(text)});
}

// Takes the atoms by value because breakLines splits over-wide words in place, while fitText needs
// the unsplit list again for the next size.
Block layout(std::vector<TextAtom> atoms, int wrapWidth, const Measurer& m) {
  Block b;
  const auto lines = breakLines(atoms, wrapWidth, [&](const TextAtom& a) { return m.atomWidth(a); });
  for (const TextLine& line : lines) {
    std::vector<Piece> pieces;
    for (const PlacedAtom& p : line) {
      const TextAtom& a = atoms[p.atom];
      append(pieces, a.bold, a.kind == TextAtom::Kind::Sprite ? a.sprite : -1, a.text);
    }
    // Measured on the joined pieces, since a joined string need not be as wide as the sum of its
    // atoms.
    const int w = m.width(pieces);
    b.widths.push_back(w);
    b.width = std::max(b.width, w);
    b.lines.push_back(std::move(pieces));
  }
  b.height = m.blockHeight(b.lines.size());
  return b;
}

// The first `count` characters of a line (a sprite is one character).
std::vector<Piece> prefix(const std::vector<Piece>& line, std::size_t count) {
  std::vector<Piece> out;
  for (const Piece& p : line) {
    if (count == 0) break;
    if (p.sprite >= 0) {
      out.push_back(p);
      --count;
      continue;
    }
    std::size_t end = 0;
    while (end < p.text.size() && count > 0) {
      end = nextCharStart(p.text, end);
      --count;
    }
    append(out, p.bold, -1, std::string_view(p.text).substr(0, end));
  }
  return out;
}

// Counts as prefix() does, so the result is the upper bound for the search in cutWithEllipsis.
std::size_t characters(const std::vector<Piece>& line) {
  std::size_t n = 0;
  for (const Piece& p : line) {
    if (p.sprite >= 0) {
      ++n;
      continue;
    }
    for (std::size_t i = 0; i < p.text.size(); i = nextCharStart(p.text, i)) ++n;
  }
  return n;
}

// Spaces can span pieces of different weight, so emptied pieces are removed and the search goes
// on; a sprite ends it.
void dropTrailingSpaces(std::vector<Piece>& line) {
  while (!line.empty() && line.back().sprite < 0) {
    std::string& t = line.back().text;
    while (!t.empty() && t.back() == ' ') t.pop_back();
    if (!t.empty()) return;
    line.pop_back();
  }
}

// The longest start of the line that, with an ellipsis after it, is at most maxWidth wide.
std::vector<Piece> cutWithEllipsis(const std::vector<Piece>& line, int maxWidth, const Measurer& m) {
  const bool bold = !line.empty() && line.back().bold;
  auto withEllipsis = [&](std::size_t count) {
    std::vector<Piece> p = prefix(line, count);
    dropTrailingSpaces(p);
    append(p, p.empty() ? bold : p.back().bold, -1, kEllipsis);
    return p;
  };
  // mid is rounded up so that lo = mid makes progress: with lo 3 and hi 4, rounding down would try
  // 3 forever.
  std::size_t lo = 0;
  std::size_t hi = characters(line);
  while (lo < hi) {  // widths grow with the count, so the last count that fits is found by halving
    const std::size_t mid = (lo + hi + 1) / 2;
    if (m.width(withEllipsis(mid)) <= maxWidth) lo = mid;
    else hi = mid - 1;
  }
  // With lo at 0 this is the ellipsis alone, even if that is wider than maxWidth.
  return withEllipsis(lo);
}

// Lines are joined with '\n' so that parsing the result again keeps the breaks. Without rich, the
// weight is left out, and fitText supplies it again through text.bold().
std::string markupOf(const std::vector<std::vector<Piece>>& lines, bool rich) {
  std::string out;
  for (std::size_t li = 0; li < lines.size(); ++li) {
    if (li) out += '\n';
    for (const Piece& p : lines[li]) {
      if (p.sprite >= 0) out += "<sprite=" + std::to_string(p.sprite) + ">";
      else if (rich && p.bold) out += "<b>" + p.text + "</b>";
      else out += p.text;
    }
  }
  return out;
}

}  // namespace

FittedText fitText(const Text& text, Vec2 box, float scale, TextMetrics& metrics) {
  // Written as a negation so that NaN falls back to 1 as well.
  if (!(scale > 0.0f)) scale = 1.0f;
  FittedText out{text.text(), text.fontSize(), {}};
  if (text.text().empty()) return out;
  const std::vector<TextAtom> atoms = atomiseText(parseMarkup(text.text(), text.bold(), text.richText()));
  const int boxW = static_cast<int>(std::floor(box.x * scale));
  const int boxH = static_cast<int>(std::floor(box.y * scale));
  // At least 1, because 0 tells breakLines not to wrap.
  const int wrapWidth = text.wrap() ? std::max(1, static_cast<int>(std::lround(box.x * scale))) : 0;
  int px = std::max(1, static_cast<int>(std::lround(text.fontSize() * scale)));
  Block b = layout(atoms, wrapWidth, Measurer(metrics, px));
  auto fits = [&](const Block& k) { return k.width <= boxW && k.height <= boxH; };
  if (text.minFontSize() > 0.0f) {
    const int floorPx = std::clamp(static_cast<int>(std::lround(text.minFontSize() * scale)), 1, px);
    while (!fits(b) && px > floorPx) {
      // Steps of a sixteenth, at least one pixel: 64, 60, 57, 54. The max keeps the last step from
      // passing the floor.
      px = std::max(floorPx, px - std::max(1, px / 16));
      b = layout(atoms, wrapWidth, Measurer(metrics, px));
    }
    out.fontSize = static_cast<float>(px) / scale;
    if (!fits(b)) {
      const Measurer m(metrics, px);
      // The first line needs its height, each further one a skip: 70 pixels with height 20 and
      // skip 24 give 1 + 50 / 24 = 3 lines. One line is kept even in a box lower than that.
      const std::size_t room = boxH >= m.lineHeight() ? 1 + (boxH - m.lineHeight()) / m.lineSkip() : 1;
      const std::size_t keep = std::min(b.lines.size(), room);
      std::vector<std::vector<Piece>> shown(b.lines.begin(), b.lines.begin() + static_cast<long>(keep));
      for (std::size_t i = 0; i < keep; ++i)
        if ((i + 1 == keep && keep < b.lines.size()) || b.widths[i] > boxW)
          shown[i] = cutWithEllipsis(shown[i], boxW, m);
      out.text = markupOf(shown, text.richText());
      // Laid out again so that the extent describes the shortened text.
      b = layout(atomiseText(parseMarkup(out.text, text.bold(), text.richText())), wrapWidth, m);
    }
  }
  out.extent = {static_cast<float>(b.width) / scale, static_cast<float>(b.height) / scale};
  return out;
}

}  // namespace tapete::engine
