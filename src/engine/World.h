#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/Audio.h"
#include "engine/Clock.h"
#include "engine/Input.h"
#include "engine/Node.h"
#include "engine/Resources.h"
#include "engine/Signal.h"

namespace tapete::engine {

class TextField;
class Control;
class TextMetrics;
namespace detail {
struct RoutineSlot;
}

// Builds a template's subtree under `root` (already created and named "<Name>(Clone)").
using TemplateBuilder = std::function<void(Node& root)>;

// The scene: root node, clocks, input queue, templates, resources, audio sink and the frame loop.
//
// frame(dt) runs, in this order:
//   1. the clocks advance (real time by dt, the game clock by dt x speed x timeScale);
//   2. queued input events are delivered, in order (pointer handlers, keys, text, lifecycle);
//   3. start() of behaviours not started yet (active and enabled), also of those added meanwhile;
//   4. update() of every started, enabled behaviour on an active node, in tree order (a node
//      before its children, siblings in order, a node's behaviours in the order added); the list is
//      taken when the phase begins, so behaviours added now wait for the next frame, and a node
//      deactivated or destroyed meanwhile is skipped;
//   5. routines due are resumed, in the order they were started;
//   6. destroys: every node destroyed this frame, and delayed destroys now due on the game clock,
//      get their routines cancelled and onDestroy() called (subtree, parents first), then are freed;
//   7. texts changed or resized are fitted to their boxes (fitTexts), when the world has metrics.
// The backend then draws; drawing reads the tree and never changes it.
class World {
 public:
  World();
  ~World();
  World(const World&) = delete;
  World& operator=(const World&) = delete;

  Node& root() { return *root_; }
  const Node& root() const { return *root_; }

  Node& createNode(std::string name, Node* parent = nullptr);  // null parent = the root

  // --- templates
  void registerTemplate(std::string name, TemplateBuilder builder);
  bool hasTemplate(std::string_view name) const;
  // A new node "<name>(Clone)" under parent (null = root) built by the template; null and a log
  // line for an unknown name.
  Node* instantiate(std::string_view name, Node* parent = nullptr);

  // --- finding. Inactive nodes are found too; nodes pending destruction are not, from the moment
  // destroy() is called (their memory lives until the end of the frame). A name with '/' is a path:
  // the first segment anywhere, the rest as Node::findChild.
  Node* find(std::string_view nameOrPath) const;
  // First behaviour of type T in tree order (same rules as find), or all of them.
  template <class T>
  T* findBehaviour() const {
    return root_->getBehaviourInChildren<T>();
  }
  template <class T>
  std::vector<T*> findBehaviours() const {
    std::vector<T*> out;
    collect<T>(*root_, out);
    return out;
  }
  // First node in tree order carrying this tag (same rules as find).
  Node* findWithTag(std::string_view tag) const;
  Node* findById(NodeId id) const;  // null when gone or pending destruction

  // --- destroy (deferred to the end of the frame; delay on the game clock). Safe at any time, also
  // for the node whose behaviour is running. Destroying the root destroys its children only.
  void destroy(Node& node, double delaySeconds = 0.0);

  // --- clocks
  Clock& clock() { return clock_; }
  const Clock& clock() const { return clock_; }

  // --- services
  Resources& resources() { return resources_; }
  AudioSink& audio() { return *audio_; }
  void setAudioSink(AudioSink* sink);  // null = silence; not owned

  // --- texts: the font measures texts are laid out with (not owned; null: texts are not fitted)
  TextMetrics* textMetrics() const { return textMetrics_; }
  void setTextMetrics(TextMetrics* metrics);
  // Lays out every shown text whose text, box or scale changed since it was last laid out: a text
  // with a fit floor is fitted to its box, the others measured. The frame does it last; a reader
  // of the extents in the middle of a frame calls it first.
  void fitTexts();

  // --- screen: size in pixels (default 1280 x 720) and pixels per design unit (letterboxed).
  int screenWidth() const { return screenWidth_; }
  int screenHeight() const { return screenHeight_; }
  void setScreenSize(int width, int height);
  float scaleFactor() const;

  // Card flights may complete in one frame (headless runs); the card pieces read this.
  bool instantFlights() const { return instantFlights_; }
  void setInstantFlights(bool on) { instantFlights_ = on; }

  // The device's screen does not dim, lock or start a screen saver while this is on; the window
  // backend applies it (headless runs have no screen).
  bool keepScreenOn() const { return keepScreenOn_; }
  void setKeepScreenOn(bool on) { keepScreenOn_ = on; }
  // Text for the system clipboard: the backend hands it over after the frame (headless keeps
  // it here, so a test reads what was copied).
  void copyToClipboard(std::string text) {
    clipboard_ = std::move(text);
    ++clipboardCopies_;
  }
  const std::string& clipboard() const { return clipboard_; }
  // Counts every copy, so a backend sees a new one even of the same text.
  std::uint64_t clipboardCopies() const { return clipboardCopies_; }

  // --- input (UI thread only: other threads hand their events to the UI thread first)
  void pushEvent(InputEvent event);
  Signal<> onBackKey;                 // the back key was pressed
  Signal<bool> onApplicationPause;    // true: paused (focus lost), false: resumed
  Signal<> onQuitRequested;
  bool backKeyDown() const { return backKeyDown_; }  // pressed during this frame's input phase
  float dragThreshold() const { return dragThreshold_; }  // window pixels before a drag starts
  void setDragThreshold(float pixels) { dragThreshold_ = pixels; }
  Node* hitTest(Vec2 designPoint) const;  // topmost hit node, or null
  Vec2 pointerPosition() const { return pointer_.position; }
  bool pointerPressed() const { return pointer_.pressed; }
  Node* draggedNode() const;

  // Keys no text field, focus move or focused control took (the table's card keys, a replay's
  // steps), and keys let go.
  Signal<Key> onKey;
  Signal<Key> onKeyReleased;
  // Every press and release, wherever it lands: a view that reacts to presses over areas its
  // pieces cover (a pile of cards) without taking the press from them.
  Signal<Vec2> onPointerPressed;
  Signal<Vec2> onPointerReleased;

  // Pointer state of the controls, for their looks: the control node under the pointer, and the
  // one held down (while the pointer stays over it).
  Node* hoveredControl() const { return hover_.get(); }
  Node* pressedControl() const;

  // Keyboard focus among the controls: Tab / Right / Down move to the next control a person
  // could press now (shown, looking available, not covered: the topmost open screen or popup),
  // Left / Up to the previous one; Enter presses the focused one. Off: the arrows and Enter go to
  // onKey.
  Control* focusedControl() const;
  void setFocusedControl(Control* control);  // null: none
  bool focusNavigation() const { return focusNavigation_; }
  void setFocusNavigation(bool on) { focusNavigation_ = on; }
  void moveFocus(int step);  // +1 next, -1 previous, in tree order, wrapping

  TextField* focusedTextField() const;
  void setFocus(TextField* field);  // null: nothing focused (the old one ends its edit)

  // --- quitting
  void requestQuit();
  bool quitRequested() const { return quitRequested_; }

  // --- the frame
  void frame(double dt);
  bool inFrame() const { return inFrame_; }

  // Routines (used by Behaviour).
  RoutineId startRoutine(Behaviour& owner, Routine routine);
  void stopRoutine(const Behaviour& owner, RoutineId id);
  void stopRoutines(const Behaviour& owner);
  bool routineRunning(const Behaviour& owner, RoutineId id) const;
  std::size_t routineCount() const;

 private:
  friend class Node;
  friend class Behaviour;

  struct PointerState {
    Vec2 position;
    Vec2 pressPosition;
    bool pressed = false;
    bool dragging = false;
    bool eligibleForClick = false;
    NodeRef press;      // receiver of pointer down / up
    NodeRef click;      // receiver of the click
    NodeRef drag;       // the dragged object (once dragging), or the one that would be
  };

  template <class T>
  static void collect(const Node& n, std::vector<T*>& out) {
    for (T* t : n.getBehaviours<T>()) out.push_back(t);
    for (std::size_t i = 0; i < n.childCount(); ++i)
      if (!n.child(i)->destroyPending_) collect<T>(*n.child(i), out);
  }

  NodeId nextNodeId();
  void registerNode(Node& n);
  void unregisterNode(Node& n);
  void behaviourAttached(Behaviour& b);
  void behaviourRemoved(Behaviour& b);

  void deliver(InputEvent& event);
  void pointerDown(Vec2 p);
  void pointerMove(Vec2 p);
  void pointerUp(Vec2 p);
  void wheel(Vec2 p, float dy);
  void key(Key k, bool released);
  void setHover(Node* n);
  void refreshLooks(Node* n);
  void textInput(const std::string& text);
  PointerEvent makeEvent(Vec2 p, Node* hit) const;

  void runStarts();
  void runUpdates();
  void resumeRoutines();
  void runDestroys();
  void destroyNow(Node& node);
  void finishBehaviour(Behaviour& b);
  void cancelRoutinesOf(const Behaviour& b);
  void resumeSlot(detail::RoutineSlot& slot);
  void retire(detail::RoutineSlot& slot);
  void sweepRoutines();
  void collectUpdates(Node& n);
  void fitTexts(Node& n, float scale);

  std::unique_ptr<Node> root_;
  NodeId lastNodeId_ = 0;
  std::unordered_map<NodeId, Node*> nodes_;
  std::map<std::string, TemplateBuilder, std::less<>> templates_;
  Clock clock_;
  Resources resources_;
  NullAudioSink nullAudio_;
  AudioSink* audio_;
  int screenWidth_ = 1280;
  int screenHeight_ = 720;
  bool instantFlights_ = false;
  TextMetrics* textMetrics_ = nullptr;
  bool keepScreenOn_ = false;
  std::string clipboard_;
  std::uint64_t clipboardCopies_ = 0;
  std::vector<InputEvent> queue_;
  bool backKeyDown_ = false;
  float dragThreshold_ = 5.0f;
  PointerState pointer_;
  TextField* focused_ = nullptr;
  NodeRef hover_;
  NodeRef focusControl_;
  bool focusNavigation_ = true;
  bool quitRequested_ = false;
  bool inFrame_ = false;
  bool tearingDown_ = false;
  bool iteratingRoutines_ = false;

  std::vector<Behaviour*> pendingStart_;
  std::vector<Behaviour*> updateList_;
  std::vector<NodeId> pendingDestroy_;
  std::vector<Behaviour*> pendingRemove_;
  struct DelayedDestroy {
    NodeId node;
    double at;
  };
  std::vector<DelayedDestroy> delayed_;
  std::vector<std::unique_ptr<detail::RoutineSlot>> routines_;
  RoutineId lastRoutineId_ = 0;
};

}  // namespace tapete::engine
