#pragma once

#include <string>
#include <variant>

#include "engine/Types.h"

namespace tapete::engine {

class Node;

// Keys the toolkit knows. Back is the device's back key (Escape on a desktop). Num1..Num5 are the
// digit keys, L the letter (held to look at the last trick).
enum class Key { Back, Enter, Tab, Backspace, Delete, Left, Right, Home, End, Up, Down, Space, Num1, Num2, Num3, Num4, Num5, L };

// Events a backend queues (World::pushEvent); delivered in order at the start of the next frame.
// Pointer positions are in design units.
struct PointerDownEvent { Vec2 position; };
struct PointerMoveEvent { Vec2 position; };
struct PointerUpEvent { Vec2 position; };
struct WheelEvent { Vec2 position; float dy = 0.0f; };  // dy > 0: scroll up (toward the top)
struct KeyEvent {
  Key key = Key::Back;
  bool released = false;  // a key let go (pressed keys are what most handlers want)
};
struct TextInputEvent { std::string text; };        // UTF-8 typed by the player
struct LifecycleEvent { bool paused = false; };      // focus lost (true) / gained (false)
struct QuitEvent {};                                 // window closed

using InputEvent = std::variant<PointerDownEvent, PointerMoveEvent, PointerUpEvent, WheelEvent, KeyEvent,
                                TextInputEvent, LifecycleEvent, QuitEvent>;

// What a pointer handler is told. `position` and `pressPosition` are design units; `delta` is the
// movement since the previous pointer event in window pixels (as a device reports it), so a drag
// follows the finger with `delta / world.scaleFactor()`; designDelta() is that quotient.
struct PointerEvent {
  Vec2 position;
  Vec2 pressPosition;
  Vec2 delta;
  float scaleFactor = 1.0f;
  float scrollDelta = 0.0f;       // wheel events
  Node* hit = nullptr;            // topmost hit node under the pointer (may be null)
  Node* pointerPress = nullptr;   // node that took the press
  Node* pointerDrag = nullptr;    // node that took the drag start: the dragged object
  bool dragging = false;

  Vec2 designDelta() const { return delta / scaleFactor; }
};

// Pointer handlers are interfaces a behaviour also derives from. An event goes to the hit node or
// the nearest ancestor carrying a behaviour with that handler.
class PointerDownHandler {
 public:
  virtual ~PointerDownHandler() = default;
  virtual void onPointerDown(PointerEvent& e) = 0;
};
class PointerUpHandler {
 public:
  virtual ~PointerUpHandler() = default;
  virtual void onPointerUp(PointerEvent& e) = 0;
};
class PointerClickHandler {
 public:
  virtual ~PointerClickHandler() = default;
  virtual void onPointerClick(PointerEvent& e) = 0;
};
class BeginDragHandler {
 public:
  virtual ~BeginDragHandler() = default;
  virtual void onBeginDrag(PointerEvent& e) = 0;
};
class DragHandler {
 public:
  virtual ~DragHandler() = default;
  virtual void onDrag(PointerEvent& e) = 0;
};
class EndDragHandler {
 public:
  virtual ~EndDragHandler() = default;
  virtual void onEndDrag(PointerEvent& e) = 0;
};
class DropHandler {
 public:
  virtual ~DropHandler() = default;
  virtual void onDrop(PointerEvent& e) = 0;  // e.pointerDrag is the dragged node
};
class ScrollHandler {
 public:
  virtual ~ScrollHandler() = default;
  virtual void onScroll(PointerEvent& e) = 0;
};

}  // namespace tapete::engine
