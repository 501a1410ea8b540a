#pragma once

#include <cstddef>
#include <string>

#include "engine/Behaviour.h"
#include "engine/Input.h"
#include "engine/Node.h"
#include "engine/Signal.h"

namespace tapete::engine {

// A one-line UTF-8 text input. A press on it gives it the focus, a press elsewhere takes the focus
// away (ending the edit). While focused it takes text input (inserted at the caret) and the keys
// Backspace / Delete (one character), Left / Right (one character), Home / End, Enter (submit: ends
// the edit and drops the focus). characterLimit counts 16-bit units; 0 = no limit; input that does
// not fit is cut at a character boundary. The text is shown in a child node "Text" (made in awake,
// markup off) and, while empty, the placeholder node if one is set. A text wider than that node
// shows only the part that fits, scrolled so the caret is always in it (with the world's text
// metrics; without them the whole text is shown).
class TextField : public Behaviour, public PointerDownHandler {
 public:
  Signal<const std::string&> onValueChanged;
  Signal<const std::string&> onSubmit;   // Enter
  Signal<const std::string&> onEndEdit;  // Enter or focus lost

  const std::string& text() const { return text_; }
  void setText(std::string text);  // cut to the limit; notifies onValueChanged when it changes
  void setTextWithoutNotify(std::string text);

  std::size_t characterLimit() const { return limit_; }
  void setCharacterLimit(std::size_t units);  // cuts the current text too

  bool interactable() const { return interactable_; }
  void setInteractable(bool on) { interactable_ = on; }

  std::size_t caret() const { return caret_; }  // byte offset into text(), at a character start
  void setCaret(std::size_t byteOffset);
  // Byte offset into text() of the first character shown (0 unless scrolled).
  std::size_t shownFrom() const { return shownFrom_; }

  bool focused() const;
  void focus();
  void blur();

  Node* textNode() const { return textNode_.get(); }
  void setTextNode(Node* node);
  void setPlaceholder(Node* node);

  // Input, as the world hands it over while focused.
  void insert(const std::string& utf8);
  void handleKey(Key key);

  void awake() override;
  void onDestroy() override;
  void onPointerDown(PointerEvent& e) override;

 private:
  friend class World;
  void changed(bool notify);
  void show();
  std::string visiblePart(const Node& textNode, const Text& text);
  void focusChanged(bool focused);

  std::string text_;
  std::size_t limit_ = 0;
  std::size_t caret_ = 0;
  std::size_t shownFrom_ = 0;
  bool interactable_ = true;
  NodeRef textNode_;
  NodeRef placeholder_;
};

}  // namespace tapete::engine
