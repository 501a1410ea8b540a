/*
 * Edits one line of UTF-8 text at a caret and shows the stretch of it that fits. Typed text and
 * keys change text_ and caret_, then changed() redraws through show() and tells the listeners.
 * caret_ and shownFrom_ are byte offsets kept on character starts, while the length limit counts
 * UTF-16 units. The World holds the focus, so focus() and blur() only ask it for a change.
 */
#include "engine/TextField.h"

#include <algorithm>
#include <cmath>

#include "engine/TextLayout.h"
#include "engine/Utf8.h"
#include "engine/World.h"

namespace tapete::engine {

namespace {

constexpr int kCaretRoom = 3;  // pixels kept free after the last character for the caret

// One line: control characters (new lines, tabs ...) are not typed into the field.
std::string clean(std::string_view input) {
  std::string s = sanitizeUtf8(input);
  std::string out;
  out.reserve(s.size());
  // The cast matters: where char is signed, bytes of multi-byte characters are negative and would
  // be dropped.
  for (char c : s)
    if (static_cast<unsigned char>(c) >= 0x20 && c != 0x7F) out.push_back(c);
  return out;
}

// Snaps a byte offset back to a character start, walking from the beginning. In "aéb" (é takes
// bytes 1 and 2) offset 2 gives 1; an offset past the end gives the size.
std::size_t charStartAtOrBefore(std::string_view s, std::size_t pos) {
  if (pos >= s.size()) return s.size();
  std::size_t start = 0;
  while (start < s.size()) {
    std::size_t next = nextCharStart(s, start);
    if (next > pos) return start;
    start = next;
  }
  return s.size();
}

}  // namespace

void TextField::awake() {
  Node* t = node().findChild("Text");
  if (!t) {
    t = &node().addChild("Text");
    t->setSize(node().size());
    Text& text = t->setText("", 24.0f, kBlack);
    text.setAlignment(HAlign::Left, VAlign::Middle);
    text.setWrap(false);
    t->setRaycastTarget(false);
  }
  if (Text* text = t->text()) text->setRichText(false);  // what the player types is shown as typed
  textNode_ = NodeRef(t);
  show();
}

void TextField::onDestroy() {}

void TextField::onPointerDown(PointerEvent&) { focus(); }

// Setting an equal text returns early, so a listener that writes the same value back doesn't
// notify again.
void TextField::setText(std::string text) {
  std::string s = clean(text);
  if (limit_ > 0) s = truncateUtf16(s, limit_);
  if (s == text_) return;
  text_ = std::move(s);
  caret_ = charStartAtOrBefore(text_, caret_);
  changed(true);
}

void TextField::setTextWithoutNotify(std::string text) {
  std::string s = clean(text);
  if (limit_ > 0) s = truncateUtf16(s, limit_);
  text_ = std::move(s);
  caret_ = charStartAtOrBefore(text_, caret_);
  changed(false);
}

// Zero means no limit. Lowering it below the current length cuts the text through setText(), which
// notifies.
void TextField::setCharacterLimit(std::size_t units) {
  limit_ = units;
  if (limit_ > 0 && utf16Length(text_) > limit_) setText(text_);
}

void TextField::setCaret(std::size_t byteOffset) {
  caret_ = charStartAtOrBefore(text_, byteOffset);
  show();
}

bool TextField::focused() const { return world().focusedTextField() == this; }

void TextField::focus() {
  if (interactable_ && isActiveAndEnabled()) world().setFocus(this);
}

void TextField::blur() {
  if (focused()) world().setFocus(nullptr);
}

// Gaining focus puts the caret at the end. Losing it fires onEndEdit even when nothing was edited.
void TextField::focusChanged(bool nowFocused) {
  if (nowFocused) {
    caret_ = text_.size();
    show();
    return;
  }
  show();
  onEndEdit.invoke(text_);
}

void TextField::insert(const std::string& utf8) {
  if (!interactable_) return;
  std::string s = clean(utf8);
  if (limit_ > 0) {
    const std::size_t used = utf16Length(text_);
    // Input that is too long is cut to the room left: limit 10 with 8 used leaves 2 units, enough
    // for one emoji. The comparison keeps the unsigned subtraction from wrapping.
    s = truncateUtf16(s, used >= limit_ ? 0 : limit_ - used);
  }
  if (s.empty()) return;
  text_.insert(caret_, s);
  caret_ += s.size();
  changed(true);
}

void TextField::handleKey(Key key) {
  if (!interactable_) return;
  switch (key) {
    case Key::Backspace:
      if (caret_ > 0) {
        const std::size_t from = prevCharStart(text_, caret_);
        text_.erase(from, caret_ - from);
        caret_ = from;
        changed(true);
      }
      break;
    case Key::Delete:
      if (caret_ < text_.size()) {
        text_.erase(caret_, nextCharStart(text_, caret_) - caret_);
        changed(true);
      }
      break;
    case Key::Left: caret_ = prevCharStart(text_, caret_); show(); break;
    case Key::Right: caret_ = nextCharStart(text_, caret_); show(); break;
    case Key::Home: caret_ = 0; show(); break;
    case Key::End: caret_ = text_.size(); show(); break;
    case Key::Enter:
      // Submit comes before blur(), which does nothing if a listener has already moved the focus.
      onSubmit.invoke(text_);
      blur();
      break;
    default: break;  // the rest arrive as typed text, or mean nothing to a field
  }
}

void TextField::setTextNode(Node* n) {
  textNode_ = NodeRef(n);
  if (n && n->text()) n->text()->setRichText(false);
  show();
}

void TextField::setPlaceholder(Node* n) {
  placeholder_ = NodeRef(n);
  show();
}

// Redraws first, so listeners find the display already matching text_.
void TextField::changed(bool notify) {
  show();
  if (notify) onValueChanged.invoke(text_);
}

void TextField::show() {
  if (Node* t = textNode_.get())
    if (Text* text = t->text()) text->setText(visiblePart(*t, *text));
  if (Node* p = placeholder_.get()) p->setActive(text_.empty());
}

// The part of the text that fits the text node with the caret in it: the window starts no later
// than the caret, moves right just enough for the caret to show, and moves back left while the
// rest of the text fits, so deleting at the end brings the hidden start back.
std::string TextField::visiblePart(const Node& t, const Text& text) {
  TextMetrics* m = world().textMetrics();
  // The text may have shrunk or been replaced since the last call, so the old window start is
  // checked again.
  if (shownFrom_ > text_.size()) shownFrom_ = 0;
  shownFrom_ = charStartAtOrBefore(text_, shownFrom_);
  if (!m) {
    shownFrom_ = 0;
    return text_;
  }
  const float scale = world().scaleFactor() > 0 ? world().scaleFactor() : 1.0f;
  // Measuring is done in window pixels: at scale 1.5 a size 24 font is 36 px and a 200 unit wide
  // node has 300 - 3 = 297 px of room.
  const int px = std::max(1, static_cast<int>(std::lround(text.fontSize() * scale)));
  const int room = static_cast<int>(std::floor(t.size().x * scale)) - kCaretRoom;
  auto width = [&](std::size_t from, std::size_t to) {
    return m->width(std::string_view(text_).substr(from, to - from), text.bold(), px);
  };
  // With 10 px characters and 50 px of room, a caret after 8 characters moves the start to 3.
  if (caret_ < shownFrom_) shownFrom_ = caret_;
  while (shownFrom_ < caret_ && width(shownFrom_, caret_) > room) shownFrom_ = nextCharStart(text_, shownFrom_);
  // Measures to the end of the text, not to the caret, so the window slides back only when no text
  // is hidden on the right. Cutting those 8 characters to 6 moves the start from 3 to 1.
  while (shownFrom_ > 0 && width(prevCharStart(text_, shownFrom_), text_.size()) <= room)
    shownFrom_ = prevCharStart(text_, shownFrom_);
  // Fills the room left over to the right of the caret with whole characters.
  std::size_t end = caret_;
  while (end < text_.size() && width(shownFrom_, nextCharStart(text_, end)) <= room) end = nextCharStart(text_, end);
  return text_.substr(shownFrom_, end - shownFrom_);
}

}  // namespace tapete::engine
