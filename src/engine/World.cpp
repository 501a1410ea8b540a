/*
 * Runs a tree of nodes frame by frame: it delivers queued input, drives behaviours and coroutines,
 * and frees what was destroyed. frame() fixes the order as input, starts, updates, routines,
 * destroys, then text fitting. destroy() only marks a node, which searches, hit tests and handler
 * lookups then pass over, and runDestroys frees it later. Callbacks can add, remove or destroy
 * things at almost any point, so lists are walked by index, swapped out first, or have entries set
 * to null instead of erased. Press, hover and drag targets are held as NodeRef and fetched again
 * after callbacks.
 */
#include "engine/World.h"

#include <algorithm>

#include "engine/Control.h"
#include "engine/Log.h"
#include "engine/RoutineSlot.h"
#include "engine/TextField.h"
#include "engine/TextLayout.h"
#include "engine/Utf8.h"

namespace tapete::engine {

namespace {
// Ten steps of 0.1 add up to 0.9999999999999999 in doubles, which with this margin still meets a
// wait until 1.0.
constexpr double kClockEpsilon = 1e-9;  // sums of frame times must not miss a due wait by rounding

// Climbs from start to the nearest node with an enabled behaviour of type H. An inactive or dying
// node on the way ends the climb with null; it is not skipped in favour of its parent.
template <class H>
Node* handlerNode(Node* start) {
  for (Node* n = start; n; n = n->parent()) {
    if (n->destroyPending() || !n->activeInHierarchy()) return nullptr;
    for (std::size_t i = 0; i < n->behaviourCount(); ++i) {
      Behaviour& b = n->behaviour(i);
      if (b.enabled() && !b.destroyPending() && dynamic_cast<H*>(&b)) return n;
    }
  }
  return nullptr;
}

// Calls every enabled H on this one node, without climbing further. The live count is checked as
// well, in case a handler shortens the list.
template <class H, class F>
void sendTo(Node* n, F&& call) {
  if (!n) return;
  // Behaviours added while handling are not called; the count is taken first.
  const std::size_t count = n->behaviourCount();
  for (std::size_t i = 0; i < count && i < n->behaviourCount(); ++i) {
    Behaviour& b = n->behaviour(i);
    if (!b.enabled() || b.destroyPending()) continue;
    if (auto* h = dynamic_cast<H*>(&b)) call(*h);
  }
}

// The same climb as handlerNode, but one of the three drag interfaces is enough, so a node that
// handles only the end of a drag can be dragged too.
Node* dragHandlerNode(Node* start) {
  for (Node* n = start; n; n = n->parent()) {
    if (n->destroyPending() || !n->activeInHierarchy()) return nullptr;
    for (std::size_t i = 0; i < n->behaviourCount(); ++i) {
      Behaviour& b = n->behaviour(i);
      if (!b.enabled() || b.destroyPending()) continue;
      if (dynamic_cast<BeginDragHandler*>(&b) || dynamic_cast<DragHandler*>(&b) || dynamic_cast<EndDragHandler*>(&b))
        return n;
    }
  }
  return nullptr;
}

// Children are tried before their parent and later siblings before earlier ones, so the last match
// in tree order wins. A clipping node rules out its whole subtree for points outside it; without
// clipping, a child can be hit beyond its parent's bounds.
Node* hitIn(Node& n, Vec2 p) {
  if (!n.activeSelf() || n.destroyPending()) return nullptr;
  if (n.clipChildren() && !n.containsPoint(p)) return nullptr;
  for (std::size_t i = n.childCount(); i-- > 0;)
    if (Node* h = hitIn(*n.child(i), p)) return h;
  if (n.hittable() && n.containsPoint(p)) return &n;
  return nullptr;
}

// Depth first, parent before children. Inactive nodes are found too, unlike in a hit test.
Node* findByName(Node& n, std::string_view name) {
  if (n.destroyPending()) return nullptr;
  if (n.name() == name) return &n;
  for (std::size_t i = 0; i < n.childCount(); ++i)
    if (Node* f = findByName(*n.child(i), name)) return f;
  return nullptr;
}

// An empty tag matches nothing; otherwise it would return the first untagged node.
Node* findByTag(Node& n, std::string_view tag) {
  if (n.destroyPending()) return nullptr;
  if (!tag.empty() && n.tag() == tag) return &n;
  for (std::size_t i = 0; i < n.childCount(); ++i)
    if (Node* f = findByTag(*n.child(i), tag)) return f;
  return nullptr;
}

// A node named first that lacks rest below it does not end the search. With two nodes "Panel" of
// which only the second holds "Ok", "Panel/Ok" finds the one in the second.
Node* findByPath(Node& n, std::string_view first, std::string_view rest) {
  if (n.destroyPending()) return nullptr;
  if (n.name() == first)
    if (Node* f = n.findChild(rest)) return f;
  for (std::size_t i = 0; i < n.childCount(); ++i)
    if (Node* f = findByPath(*n.child(i), first, rest)) return f;
  return nullptr;
}

}  // namespace

// The root is built by hand because createNode would hang it under root_, which does not exist
// yet. Its position is the middle of the design space, (640, 360).
World::World() : audio_(&nullAudio_) {
  root_.reset(new Node(*this, nextNodeId(), "Root"));
  registerNode(*root_);
  root_->size_ = {kDesignWidth, kDesignHeight};
  root_->localPosition_ = {kDesignWidth * 0.5f, kDesignHeight * 0.5f};
}

// tearingDown_ comes first, so that onDestroy handlers can neither queue destroys nor start
// routines. All nodes stay alive until the last onDestroy has run, and the routine slots outlive
// the nodes.
World::~World() {
  tearingDown_ = true;
  for (auto& slot : routines_) retire(*slot);
  // onDestroy for everything still alive, parents first.
  std::vector<Behaviour*> all;
  // Children are pushed in reverse so that they are popped in their own order, after their parent.
  std::vector<Node*> stack{root_.get()};
  while (!stack.empty()) {
    Node* n = stack.back();
    stack.pop_back();
    for (auto& b : n->behaviours_) all.push_back(b.get());
    for (std::size_t i = n->children_.size(); i-- > 0;) stack.push_back(n->children_[i].get());
  }
  for (Behaviour* b : all)
    if (!b->destroyed_) {
      b->destroyed_ = true;
      b->onDestroy();
    }
  for (auto& slot : routines_) retire(*slot);
  root_.reset();
  routines_.clear();
}

// Ids only count up, so an id kept after its node is gone does not lead to a newer node.
NodeId World::nextNodeId() { return ++lastNodeId_; }
void World::registerNode(Node& n) { nodes_[n.id()] = &n; }
void World::unregisterNode(Node& n) { nodes_.erase(n.id()); }

// The parent's children_ owns the node, while nodes_ holds a plain pointer for lookup by id. A
// null parent means the root. A parent with a layout arranges its children again at once to make
// room.
Node& World::createNode(std::string name, Node* parent) {
  Node* p = parent ? parent : root_.get();
  std::unique_ptr<Node> owned(new Node(*this, nextNodeId(), std::move(name)));
  Node& n = *owned;
  registerNode(n);
  n.parent_ = p;
  p->children_.push_back(std::move(owned));
  if (p->layout_.kind != LayoutKind::None) p->applyLayout();
  return n;
}

void World::registerTemplate(std::string name, TemplateBuilder builder) { templates_[std::move(name)] = std::move(builder); }

bool World::hasTemplate(std::string_view name) const { return templates_.find(name) != templates_.end(); }

// The node is already in the tree when the builder runs. It is named after the template plus
// "(Clone)", so find("Card") does not match an instance "Card(Clone)". An unknown name is logged
// and gives null.
Node* World::instantiate(std::string_view name, Node* parent) {
  auto it = templates_.find(name);
  if (it == templates_.end()) {
    logLine("Unknown template: " + std::string(name));
    return nullptr;
  }
  TemplateBuilder builder = it->second;  // the builder may register templates itself
  Node& n = createNode(std::string(name) + "(Clone)", parent);
  builder(n);
  return &n;
}

// Only the first slash splits the path: "A/B/C" looks for a node "A" anywhere in the tree and then
// for "B/C" below it.
Node* World::find(std::string_view nameOrPath) const {
  const std::size_t slash = nameOrPath.find('/');
  if (slash == std::string_view::npos) return findByName(*root_, nameOrPath);
  std::string_view first = nameOrPath.substr(0, slash);
  std::string_view rest = nameOrPath.substr(slash + 1);
  if (first.empty()) return root_->findChild(rest);  // "/A/B": from the top
  return findByPath(*root_, first, rest);
}

Node* World::findWithTag(std::string_view tag) const { return findByTag(*root_, tag); }

// A node marked for destruction is still registered until it is freed, but counts as gone here.
Node* World::findById(NodeId id) const {
  auto it = nodes_.find(id);
  if (it == nodes_.end() || it->second->destroyPending()) return nullptr;
  return it->second;
}

// Marks and queues the node; runDestroys frees it. A delayed request is kept by id, so it lapses
// if the node goes earlier, and it runs on game time.
void World::destroy(Node& node, double delaySeconds) {
  if (tearingDown_) return;
  if (delaySeconds > 0.0) {
    delayed_.push_back({node.id(), clock_.time() + delaySeconds});
    return;
  }
  // The root itself stays; destroying it empties the world by marking its children.
  if (&node == root_.get()) {
    for (auto& c : root_->children_) destroy(*c);
    return;
  }
  // A second request is ignored, so a node is queued only once.
  if (node.destroyPending_) return;
  node.destroyPending_ = true;
  pendingDestroy_.push_back(node.id());
  node.layoutChanged();
}

// Null falls back to nullAudio_, so audio_ always points to a sink.
void World::setAudioSink(AudioSink* sink) { audio_ = sink ? sink : &nullAudio_; }

void World::setScreenSize(int width, int height) {
  screenWidth_ = width;
  screenHeight_ = height;
}

// The smaller ratio lets the whole design area fit: 1920 x 1440 gives min(1.5, 2) = 1.5. A zero
// size gives 1, so callers can divide by the result.
float World::scaleFactor() const {
  const float s = std::min(screenWidth_ / kDesignWidth, screenHeight_ / kDesignHeight);
  return s > 0.0f ? s : 1.0f;
}

void World::pushEvent(InputEvent event) { queue_.push_back(std::move(event)); }

Node* World::hitTest(Vec2 p) const { return hitIn(*root_, p); }

Node* World::draggedNode() const { return pointer_.dragging ? pointer_.drag.get() : nullptr; }

TextField* World::focusedTextField() const { return focused_; }

// Null once the pointer slides off the pressed node or a drag starts. After sliding off, moving
// back onto it makes it the pressed one again.
Node* World::pressedControl() const {
  Node* n = pointer_.pressed && pointer_.eligibleForClick ? pointer_.click.get() : nullptr;
  return n && n == hover_.get() ? n : nullptr;
}

Control* World::focusedControl() const {
  Node* n = focusControl_.get();
  return n ? n->getBehaviour<Control>() : nullptr;
}

void World::refreshLooks(Node* n) {
  if (!n) return;
  for (Control* c : n->getBehaviours<Control>()) c->refreshLook();
}

// The new focus is stored before either node refreshes, so a control that asks the world for the
// focus sees the new state.
void World::setFocusedControl(Control* control) {
  Node* old = focusControl_.get();
  Node* now = control ? &control->node() : nullptr;
  if (old == now) return;
  focusControl_ = NodeRef(now);
  refreshLooks(old);
  refreshLooks(now);
}

void World::moveFocus(int step) {
  // Only what a person could press now: shown, able to act (and looking it), not covered at its
  // centre.
  std::vector<Control*> reachable;
  for (Control* c : findBehaviours<Control>()) {
    if (!c->interactable() || !c->looksAvailable() || !c->isActiveAndEnabled()) continue;
    // A hit on a descendant, such as a label inside the control, still counts as reaching it.
    Node* hit = hitTest(c->node().position());
    if (hit && (hit == &c->node() || hit->isDescendantOf(c->node()))) reachable.push_back(c);
  }
  if (reachable.empty()) {
    setFocusedControl(nullptr);
    return;
  }
  const auto n = static_cast<long>(reachable.size());
  const auto at = std::find(reachable.begin(), reachable.end(), focusedControl());
  // With nothing focused, a forward step starts from -1 and lands on the first control, a backward
  // step starts from 0 and wraps to the last. For three controls, step -1 gives (-1 % 3 + 3) % 3 =
  // 2; the added n is needed because % keeps the minus sign.
  long i = at == reachable.end() ? (step > 0 ? -1 : 0) : at - reachable.begin();
  i = ((i + step) % n + n) % n;
  setFocusedControl(reachable[static_cast<std::size_t>(i)]);
}

void World::setHover(Node* n) {
  Node* old = hover_.get();
  if (old == n) return;
  hover_ = NodeRef(n);
  refreshLooks(old);
  refreshLooks(n);
}

// focused_ changes before the old field is told, because ending its edit can run callbacks that
// move the focus again. The second check keeps a field that has lost the focus meanwhile from
// being told it has it.
void World::setFocus(TextField* field) {
  if (field == focused_) return;
  TextField* old = focused_;
  focused_ = field;
  if (old) old->focusChanged(false);
  if (field && focused_ == field) field->focusChanged(true);
}

// The flag stays set, so listeners hear of a quit once, however often it is requested.
void World::requestQuit() {
  if (quitRequested_) return;
  quitRequested_ = true;
  onQuitRequested.invoke();
}

// --- behaviours

void World::behaviourAttached(Behaviour& b) { pendingStart_.push_back(&b); }

// Entries become null instead of being erased, since runStarts or runUpdates may be walking these
// lists by index.
void World::behaviourRemoved(Behaviour& b) {
  std::replace(pendingStart_.begin(), pendingStart_.end(), &b, static_cast<Behaviour*>(nullptr));
  std::replace(updateList_.begin(), updateList_.end(), &b, static_cast<Behaviour*>(nullptr));
  std::replace(pendingRemove_.begin(), pendingRemove_.end(), &b, static_cast<Behaviour*>(nullptr));
  if (focused_ == &b) focused_ = nullptr;
  for (auto& slot : routines_) {
    if (slot->owner != &b) continue;
    slot->cancelled = true;
    // A routine that is running right now cannot be freed here; resumeSlot does so once it
    // suspends. With its owner cleared, resumeRoutines will not pick it up.
    retire(*slot);
    slot->owner = nullptr;
  }
}

// --- the frame

void World::frame(double dt) {
  inFrame_ = true;
  clock_.advance(dt);
  // Cleared before delivery, so the flag lasts from the Back press until the next frame begins.
  backKeyDown_ = false;
  std::vector<InputEvent> events;
  events.swap(queue_);  // events queued while delivering wait for the next frame
  for (InputEvent& e : events) deliver(e);
  runStarts();
  runUpdates();
  resumeRoutines();
  // After updates and routines, so that what they destroy is freed this frame, and before fitting,
  // so that no work goes into dead texts.
  runDestroys();
  fitTexts();
  inFrame_ = false;
}

void World::setTextMetrics(TextMetrics* metrics) {
  textMetrics_ = metrics;
  // Laid out again with the new measures.
  fitTexts();
}

void World::fitTexts() {
  if (textMetrics_) fitTexts(*root_, scaleFactor());
}

// Inactive subtrees are skipped and get fitted in the first pass after they become active.
void World::fitTexts(Node& n, float scale) {
  if (!n.activeSelf() || n.destroyPending_) return;
  if (Text* t = n.text()) {
    const Text::Fit& last = t->fit();
    // Layout is costly, so the last fit is kept while the text's generation, its box and the scale
    // are unchanged.
    if (last.generation != t->generation() || !(last.box == n.size()) || last.scale != scale) {
      FittedText f = fitText(*t, n.size(), scale, *textMetrics_);
      t->setFitted({t->generation(), n.size(), scale, std::move(f.text), f.fontSize, f.extent});
    }
  }
  for (std::size_t i = 0; i < n.childCount(); ++i) fitTexts(*n.child(i), scale);
}

// Walks by index against the live size because start() may attach behaviours; those are started in
// this same pass if they are ready.
void World::runStarts() {
  for (std::size_t i = 0; i < pendingStart_.size(); ++i) {
    Behaviour* b = pendingStart_[i];
    if (!b) continue;
    if (b->destroyPending()) {
      pendingStart_[i] = nullptr;
      continue;
    }
    // Left in the list, so the start waits for a frame in which the behaviour is enabled and its
    // node active.
    if (!b->enabled_ || !b->node_->activeInHierarchy()) continue;
    // Cleared before the call, so start() runs at most once per attached entry.
    pendingStart_[i] = nullptr;
    b->started_ = true;
    b->start();
  }
  std::erase(pendingStart_, nullptr);
}

// Takes a snapshot with parents before children. Behaviours added during the updates are not in it
// and wait for the next frame.
void World::collectUpdates(Node& n) {
  if (!n.active_ || n.destroyPending_) return;
  for (auto& b : n.behaviours_)
    if (b->started_ && b->enabled_ && !b->removed_) updateList_.push_back(b.get());
  for (auto& c : n.children_) collectUpdates(*c);
}

void World::runUpdates() {
  updateList_.clear();
  collectUpdates(*root_);
  for (std::size_t i = 0; i < updateList_.size(); ++i) {
    Behaviour* b = updateList_[i];
    // Checked again because an earlier update in this pass may have disabled, destroyed or removed
    // this one.
    if (!b || !b->enabled_ || b->destroyPending() || !b->node_->activeInHierarchy()) continue;
    b->update();
  }
  updateList_.clear();
}

// --- routines

RoutineId World::startRoutine(Behaviour& owner, Routine routine) {
  // Returns 0 for a routine that was refused or that ended at once, and an id only for one still
  // waiting.
  if (!routine.valid() || owner.destroyPending() || tearingDown_) return 0;
  auto slot = std::make_unique<detail::RoutineSlot>();
  detail::RoutineSlot& s = *slot;
  s.world = this;
  s.owner = &owner;
  s.id = ++lastRoutineId_;
  // From here the slot owns the coroutine, and retire() is what destroys it.
  s.root = routine.release();
  s.root.promise().slot = &s;
  s.leaf = s.root;
  // Stamped with the current frame, so resumeRoutines does not resume it again within the same
  // frame.
  s.suspendedFrame = clock_.frameCount();
  routines_.push_back(std::move(slot));
  // Runs up to the first wait inside this call. The reference s stays valid if that starts more
  // routines, because routines_ holds pointers to the slots.
  resumeSlot(s);
  if (s.dead) {
    sweepRoutines();
    return 0;
  }
  return s.id;
}

// Execution continues at the leaf, while retire() destroys from the root. The running flag keeps
// retire() from destroying the coroutine while it is on the call stack; the check after suspension
// catches a stop requested meanwhile.
void World::resumeSlot(detail::RoutineSlot& s) {
  s.running = true;
  s.leaf.resume();
  s.running = false;
  if (s.finished || s.cancelled || s.failed) retire(s);
}

void World::retire(detail::RoutineSlot& s) {
  s.cancelled = true;
  if (s.running || s.dead) return;  // a running frame is destroyed once it suspends
  // Marked dead and detached from its handle before the destruction, so a destructor in the
  // coroutine that gets back here finds nothing left to destroy.
  s.dead = true;
  if (s.root) std::exchange(s.root, {}).destroy();
}

void World::sweepRoutines() {
  // resumeRoutines is indexing the list and sweeps by itself when it is done.
  if (iteratingRoutines_) return;
  std::erase_if(routines_, [](const auto& s) { return s->dead && !s->running; });
}

void World::resumeRoutines() {
  iteratingRoutines_ = true;
  // Routines started during this pass have already run to their first wait, so they are left out.
  const std::size_t count = routines_.size();
  const long frameNo = clock_.frameCount();
  for (std::size_t i = 0; i < count; ++i) {
    detail::RoutineSlot& s = *routines_[i];
    if (s.dead || s.cancelled || !s.owner || s.owner->destroyPending()) continue;
    if (s.suspendedFrame >= frameNo) continue;
    bool due = false;
    switch (s.kind) {
      case WaitKind::Frame: due = true; break;
      case WaitKind::Game: due = clock_.time() + kClockEpsilon >= s.until; break;
      case WaitKind::Real: due = clock_.realtimeSinceStartup() + kClockEpsilon >= s.until; break;
      // A missing condition counts as met. The condition is called once per frame.
      case WaitKind::Until: due = !s.condition || s.condition(); break;
    }
    // The condition may itself have stopped this routine, hence the second look at cancelled.
    if (due && !s.cancelled) resumeSlot(s);
  }
  iteratingRoutines_ = false;
  sweepRoutines();
}

// The id must belong to this owner; with another owner's id nothing is stopped.
void World::stopRoutine(const Behaviour& owner, RoutineId id) {
  for (auto& s : routines_)
    if (s->id == id && s->owner == &owner) retire(*s);
  sweepRoutines();
}

void World::stopRoutines(const Behaviour& owner) {
  for (auto& s : routines_)
    if (s->owner == &owner) retire(*s);
  sweepRoutines();
}

void World::cancelRoutinesOf(const Behaviour& b) { stopRoutines(b); }

// A routine that was stopped but has not yet suspended already counts as not running.
bool World::routineRunning(const Behaviour& owner, RoutineId id) const {
  for (const auto& s : routines_)
    if (s->id == id && s->owner == &owner) return !s->dead && !s->cancelled;
  return false;
}

std::size_t World::routineCount() const {
  std::size_t n = 0;
  for (const auto& s : routines_)
    if (!s->dead && !s->cancelled) ++n;
  return n;
}

// --- destroys

void World::finishBehaviour(Behaviour& b) {
  // A behaviour can be queued for removal while its node is destroyed as well; this check keeps
  // onDestroy to one call.
  if (b.destroyed_) return;
  cancelRoutinesOf(b);
  b.destroyed_ = true;
  b.onDestroy();
  cancelRoutinesOf(b);  // onDestroy may not leave routines behind
}

// Finishes the whole subtree first and frees it afterwards, so an onDestroy can still reach its
// parent, children and siblings within it.
void World::destroyNow(Node& node) {
  std::vector<Behaviour*> dying;
  std::vector<Node*> stack{&node};
  while (!stack.empty()) {
    Node* n = stack.back();
    stack.pop_back();
    for (auto& b : n->behaviours_) dying.push_back(b.get());
    for (std::size_t i = n->children_.size(); i-- > 0;) stack.push_back(n->children_[i].get());
  }
  const NodeId id = node.id();
  for (Behaviour* b : dying)
    if (b) finishBehaviour(*b);
  // onDestroy may have freed nothing, but look the node up again to be safe.
  auto it = nodes_.find(id);
  if (it == nodes_.end()) return;
  Node* n = it->second;
  Node* parent = n->parent_;
  // Without a parent there is no list that owns the node, so it is not freed here.
  if (!parent) return;
  auto& siblings = parent->children_;
  auto pos = std::find_if(siblings.begin(), siblings.end(), [n](const auto& c) { return c.get() == n; });
  if (pos == siblings.end()) return;
  // Taken out of the list before it is freed, so destructors do not meet a half-removed child
  // among the siblings.
  std::unique_ptr<Node> owned = std::move(*pos);
  siblings.erase(pos);
  owned.reset();
  if (parent->layout_.kind != LayoutKind::None) parent->applyLayout();
}

void World::runDestroys() {
  // i moves on only when an entry stays, because erasing shifts the next one into its place.
  for (std::size_t i = 0; i < delayed_.size();) {
    DelayedDestroy d = delayed_[i];
    auto it = nodes_.find(d.node);
    if (it == nodes_.end()) {
      delayed_.erase(delayed_.begin() + static_cast<long>(i));
      continue;
    }
    if (clock_.time() + kClockEpsilon >= d.at) {
      delayed_.erase(delayed_.begin() + static_cast<long>(i));
      // Queues the node in pendingDestroy_, so the rounds below free it in this same call.
      destroy(*it->second);
      continue;
    }
    ++i;
  }
  // onDestroy may destroy more; bounded so a chain that re-creates and destroys forever ends.
  for (int round = 0; round < 64 && (!pendingDestroy_.empty() || !pendingRemove_.empty()); ++round) {
    std::vector<NodeId> nodes;
    // Swapped out so that requests made by onDestroy go into a fresh list for the next round.
    // Whatever is left after 64 rounds waits for the next frame.
    nodes.swap(pendingDestroy_);
    for (NodeId id : nodes) {
      // Looked up by id because an earlier entry may have been an ancestor and taken this node
      // with it.
      auto it = nodes_.find(id);
      if (it != nodes_.end()) destroyNow(*it->second);
    }
    std::vector<Behaviour*> removed;
    removed.swap(pendingRemove_);
    for (Behaviour* b : removed) {
      if (!b) continue;
      finishBehaviour(*b);
      Node* n = b->node_;
      auto& list = n->behaviours_;
      auto pos = std::find_if(list.begin(), list.end(), [b](const auto& p) { return p.get() == b; });
      if (pos == list.end()) continue;
      std::unique_ptr<Behaviour> owned = std::move(*pos);
      list.erase(pos);
      owned.reset();
      // The flag covers the whole node, so it is worked out again from the behaviours that remain;
      // the one removed may have been the only pointer handler.
      n->handlesPointer_ = false;
      for (auto& other : list) {
        Behaviour& ob = *other;
        if (dynamic_cast<PointerDownHandler*>(&ob) || dynamic_cast<PointerUpHandler*>(&ob) ||
            dynamic_cast<PointerClickHandler*>(&ob) || dynamic_cast<BeginDragHandler*>(&ob) ||
            dynamic_cast<DragHandler*>(&ob) || dynamic_cast<EndDragHandler*>(&ob) ||
            dynamic_cast<DropHandler*>(&ob) || dynamic_cast<ScrollHandler*>(&ob))
          n->handlesPointer_ = true;
      }
    }
  }
  sweepRoutines();
}

// --- input

void World::deliver(InputEvent& event) {
  std::visit(
      [this](auto& e) {
        using E = std::decay_t<decltype(e)>;
        // Decided at compile time for each event type; a type without a branch here would be
        // dropped silently.
        if constexpr (std::is_same_v<E, PointerDownEvent>) pointerDown(e.position);
        else if constexpr (std::is_same_v<E, PointerMoveEvent>) pointerMove(e.position);
        else if constexpr (std::is_same_v<E, PointerUpEvent>) pointerUp(e.position);
        else if constexpr (std::is_same_v<E, WheelEvent>) wheel(e.position, e.dy);
        else if constexpr (std::is_same_v<E, KeyEvent>) key(e.key, e.released);
        else if constexpr (std::is_same_v<E, TextInputEvent>) textInput(e.text);
        else if constexpr (std::is_same_v<E, LifecycleEvent>) onApplicationPause.invoke(e.paused);
        else if constexpr (std::is_same_v<E, QuitEvent>) requestQuit();
      },
      event);
}

// Reads the pointer state at the time of the call, so later steps build a fresh event instead of
// reusing one. pointerDrag stays null until the drag has really begun, even if a candidate is
// known.
PointerEvent World::makeEvent(Vec2 p, Node* hit) const {
  PointerEvent e;
  e.position = p;
  e.pressPosition = pointer_.pressPosition;
  e.scaleFactor = scaleFactor();
  e.hit = hit;
  e.pointerPress = pointer_.press.get();
  e.pointerDrag = pointer_.dragging ? pointer_.drag.get() : nullptr;
  e.dragging = pointer_.dragging;
  return e;
}

void World::pointerDown(Vec2 p) {
  if (pointer_.pressed) pointerUp(pointer_.position);  // a lost release: finish the old press first
  pointer_.position = p;
  pointer_.pressPosition = p;
  pointer_.pressed = true;
  pointer_.dragging = false;
  pointer_.eligibleForClick = true;
  Node* hit = hitTest(p);

  TextField* field = hit ? hit->getBehaviourInParent<TextField>() : nullptr;
  // Ends the edit before any handler sees the press. A press on a usable field leaves the focus
  // alone here, and the field's own handler deals with it.
  if (!field || !field->interactable() || !field->isActiveAndEnabled()) setFocus(nullptr);

  Node* down = handlerNode<PointerDownHandler>(hit);
  // Without a down handler the click handler's node stands in, so pointerUp still has a node to
  // notify of the release.
  pointer_.press = NodeRef(down ? down : handlerNode<PointerClickHandler>(hit));
  pointer_.click = NodeRef(handlerNode<PointerClickHandler>(hit));
  pointer_.drag = NodeRef(dragHandlerNode(hit));
  // A press may come without a move before it, so the hover is set here too. It must match the
  // click node for pressedControl() to report it.
  setHover(handlerNode<PointerClickHandler>(hit));
  refreshLooks(pointer_.click.get());
  PointerEvent e = makeEvent(p, hit);
  sendTo<PointerDownHandler>(down, [&](PointerDownHandler& h) { h.onPointerDown(e); });
  onPointerPressed.invoke(p);
}

void World::pointerMove(Vec2 p) {
  // Positions are in design units but event deltas are multiplied by the scale: 10 units at scale
  // 1.5 are reported as 15.
  const Vec2 designDelta = p - pointer_.position;
  pointer_.position = p;
  // Every move hit-tests once: the control under the pointer shows it.
  Node* hit = hitTest(p);
  setHover(handlerNode<PointerClickHandler>(hit));
  if (!pointer_.pressed) return;
  const float scale = scaleFactor();
  if (!pointer_.dragging) {
    Node* candidate = pointer_.drag.get();
    // The threshold is compared after scaling, so the distance in design units that starts a drag
    // shrinks as the scale grows.
    if (candidate && distance(p, pointer_.pressPosition) * scale >= dragThreshold_) {
      pointer_.dragging = true;
      // Once a drag has begun, the release will not count as a click, even over the same node.
      pointer_.eligibleForClick = false;
      refreshLooks(pointer_.click.get());
      PointerEvent e = makeEvent(p, hit);
      e.delta = designDelta * scale;
      sendTo<BeginDragHandler>(candidate, [&](BeginDragHandler& h) { h.onBeginDrag(e); });
    }
  }
  if (pointer_.dragging) {
    // Fetched again because onBeginDrag may have removed the node. The move that starts a drag is
    // also delivered as its first onDrag.
    Node* dragged = pointer_.drag.get();
    if (!dragged) return;
    PointerEvent e = makeEvent(p, hit);
    e.delta = designDelta * scale;
    sendTo<DragHandler>(dragged, [&](DragHandler& h) { h.onDrag(e); });
  }
}

void World::pointerUp(Vec2 p) {
  if (!pointer_.pressed) return;
  // Catches up with the release position first, so the drag ends where the pointer does; this move
  // can even start the drag.
  if (!(p == pointer_.position)) pointerMove(p);
  Node* hit = hitTest(p);
  PointerEvent e = makeEvent(p, hit);
  Node* pressed = pointer_.press.get();
  sendTo<PointerUpHandler>(pressed, [&](PointerUpHandler& h) { h.onPointerUp(e); });

  Node* clickNode = pointer_.click.get();
  // A click needs the release to lead to the same handler node as the press did. Landing on
  // different children of one button still counts.
  if (pointer_.eligibleForClick && clickNode && handlerNode<PointerClickHandler>(hit) == clickNode)
    sendTo<PointerClickHandler>(clickNode, [&](PointerClickHandler& h) { h.onPointerClick(e); });

  if (pointer_.dragging) {
    // The drop target hears of the drop before the dragged node hears of the end, so onEndDrag can
    // rely on the drop having been handled.
    if (Node* target = handlerNode<DropHandler>(hit)) {
      PointerEvent d = makeEvent(p, hit);
      sendTo<DropHandler>(target, [&](DropHandler& h) { h.onDrop(d); });
    }
    if (Node* dragged = pointer_.drag.get()) {
      PointerEvent d = makeEvent(p, hit);
      sendTo<EndDragHandler>(dragged, [&](EndDragHandler& h) { h.onEndDrag(d); });
    }
  }
  // Cleared only after the handlers, so that they and the events built for them still see the
  // press and the drag.
  pointer_.pressed = false;
  pointer_.dragging = false;
  pointer_.eligibleForClick = false;
  pointer_.press = {};
  // Kept aside so the node can be refreshed after the state is cleared and show itself as no
  // longer pressed.
  Node* released = pointer_.click.get();
  pointer_.click = {};
  pointer_.drag = {};
  refreshLooks(released);
  // A click may have opened or closed a screen: what is under the pointer now.
  setHover(handlerNode<PointerClickHandler>(hitTest(p)));
  onPointerReleased.invoke(p);
}

void World::wheel(Vec2 p, float dy) {
  pointer_.position = p;
  Node* hit = hitTest(p);
  // The nearest scroll handler above the hit node takes the event, so the wheel works over the
  // items inside a scrolling area.
  Node* target = handlerNode<ScrollHandler>(hit);
  if (!target) return;
  PointerEvent e = makeEvent(p, hit);
  e.scrollDelta = dy;
  sendTo<ScrollHandler>(target, [&](ScrollHandler& h) { h.onScroll(e); });
}

void World::key(Key k, bool released) {
  // Releases go only to onKeyReleased; fields and focus navigation act on presses.
  if (released) {
    onKeyReleased.invoke(k);
    return;
  }
  // Handled before the focused field, so Back works during an edit and is not passed to the field
  // or to onKey.
  if (k == Key::Back) {
    backKeyDown_ = true;
    onBackKey.invoke();
    return;
  }
  // A focused field takes every other key, including those it does not use, so arrows and Enter
  // neither move the control focus nor reach onKey during an edit.
  if (focused_ && focused_->isActiveAndEnabled()) {
    focused_->handleKey(k);
    return;
  }
  if (focusNavigation_) {
    switch (k) {
      case Key::Tab:
      case Key::Right:
      case Key::Down: moveFocus(+1); return;
      case Key::Left:
      case Key::Up: moveFocus(-1); return;
      case Key::Enter:
        // With no usable control in focus, Enter falls through to onKey like an ordinary key.
        if (Control* c = focusedControl(); c && c->isActiveAndEnabled()) {
          c->press();
          return;
        }
        break;
      default: break;
    }
  }
  onKey.invoke(k);
}

void World::textInput(const std::string& text) {
  // Text that arrives while no active field has the focus is dropped, not kept for later.
  if (focused_ && focused_->isActiveAndEnabled()) focused_->insert(text);
}

}  // namespace tapete::engine
