/*
 * Keeps the scene tree: ownership, placement, automatic layout, graphics and attached behaviours.
 * Placement is stored relative to the parent, so world values are worked out by walking up the
 * parents on each call and nothing needs refreshing when an ancestor moves. A change of size,
 * order, active flag or layout gap makes the parent run applyLayout() at once, and a container
 * that fits its content may then resize and pass the change further up. Removal of a behaviour is
 * only marked and queued here for the World, which also turns the id in a NodeRef back into a
 * node.
 */
#include "engine/Node.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "engine/Input.h"
#include "engine/Log.h"
#include "engine/World.h"

namespace tapete::engine {

Color shaded(Color c, Look look) {
  auto channel = [&](std::uint8_t v) {
    // Above 1 the channel covers part of its distance to 255: 100 at shade 1.2 gives 100 + 155 *
    // 0.2 = 131. Below 1 it is scaled, so 100 at 0.5 gives 50.
    const float f = look.shade >= 1.0f ? v + (255.0f - v) * (look.shade - 1.0f) : v * look.shade;
    // The cast truncates, hence the added 0.5 to round. The clamp must come before it, since a
    // shade above 2 overshoots 255 and converting an out-of-range float is undefined.
    return static_cast<std::uint8_t>(std::clamp(f + 0.5f, 0.0f, 255.0f));
  };
  return {channel(c.r), channel(c.g), channel(c.b),
          static_cast<std::uint8_t>(std::clamp(c.a * look.fade + 0.5f, 0.0f, 255.0f))};
}

namespace {

// With y pointing down a positive angle turns clockwise on screen: (1, 0) by 90 degrees becomes
// (0, 1), which is below.
Vec2 rotate(Vec2 p, float degrees) {
  if (degrees == 0.0f) return p;
  const float r = degrees * std::numbers::pi_v<float> / 180.0f;
  const float c = std::cos(r);
  const float s = std::sin(r);
  return {p.x * c - p.y * s, p.x * s + p.y * c};
}

// A zero scale has no inverse; giving 0 keeps infinities and NaN out of the stored placement.
float safeDiv(float a, float b) { return b == 0.0f ? 0.0f : a / b; }

// The handler interfaces share no base with Behaviour, so each is probed by a cross cast. A new
// interface must be added here too, or a node without a graphic is not hittable on its account.
bool handlesPointer(Behaviour& b) {
  return dynamic_cast<PointerDownHandler*>(&b) || dynamic_cast<PointerUpHandler*>(&b) ||
         dynamic_cast<PointerClickHandler*>(&b) || dynamic_cast<BeginDragHandler*>(&b) ||
         dynamic_cast<DragHandler*>(&b) || dynamic_cast<EndDragHandler*>(&b) ||
         dynamic_cast<DropHandler*>(&b) || dynamic_cast<ScrollHandler*>(&b);
}

}  // namespace

Node::Node(World& world, NodeId id, std::string name) : world_(&world), id_(id), name_(std::move(name)) {}

Node::~Node() {
  // Children first: their behaviours may still look at this node's.
  children_.clear();
  behaviours_.clear();
  world_->unregisterNode(*this);
}

Node& Node::addChild(std::string name) { return world_->createNode(std::move(name), this); }

void Node::setParent(Node* newParent, bool keepWorldPosition) {
  if (!parent_) {
    logLine("The root node cannot be moved");
    return;
  }
  if (!newParent) newParent = &world_->root();
  // Such a move would close a ring of owning pointers cut off from the root.
  if (newParent == this || newParent->isDescendantOf(*this)) {
    logLine("A node cannot be moved under itself: " + name_);
    return;
  }
  // Read before the move, because these walk up through the parent that is about to change.
  const Vec2 worldPos = position();
  const float worldRot = worldRotation();
  const Vec2 worldScl = worldScale();

  Node* oldParent = parent_;
  auto& siblings = oldParent->children_;
  auto it = std::find_if(siblings.begin(), siblings.end(), [this](const auto& c) { return c.get() == this; });
  // Ownership is taken out first; erasing the slot while it still held the pointer would delete
  // this node in the middle of its own method.
  std::unique_ptr<Node> self = std::move(*it);
  siblings.erase(it);
  newParent->children_.push_back(std::move(self));
  parent_ = newParent;

  if (keepWorldPosition) {
    // Dividing by the new parent's world scale cancels it: world scale 2 under a parent at 4
    // becomes a local 0.5.
    const Vec2 ps = newParent->worldScale();
    scale_ = {safeDiv(worldScl.x, ps.x), safeDiv(worldScl.y, ps.y)};
    rotation_ = worldRot - newParent->worldRotation();
    setPosition(worldPos);
  }
  // Layouts run after the position is restored, so the new parent's layout has the last word on a
  // child it places, and the old parent closes the gap.
  if (oldParent->layout_.kind != LayoutKind::None) oldParent->applyLayout();
  if (newParent->layout_.kind != LayoutKind::None) newParent->applyLayout();
}

int Node::siblingIndex() const {
  if (!parent_) return 0;
  const auto& s = parent_->children_;
  for (std::size_t i = 0; i < s.size(); ++i)
    if (s[i].get() == this) return static_cast<int>(i);
  return 0;
}

void Node::setSiblingIndex(int index) {
  if (!parent_) return;
  auto& s = parent_->children_;
  const int last = static_cast<int>(s.size()) - 1;
  // Out-of-range values are pulled in, which lets setAsLastSibling() pass the child count itself.
  index = std::clamp(index, 0, last);
  const int current = siblingIndex();
  if (index == current) return;
  std::unique_ptr<Node> self = std::move(s[current]);
  s.erase(s.begin() + current);
  // The index counts positions after the removal: in A, B, C, moving A to 2 leaves B, C and
  // inserts at the end, giving B, C, A.
  s.insert(s.begin() + index, std::move(self));
  layoutChanged();
}

void Node::setAsLastSibling() { setSiblingIndex(static_cast<int>(parent_ ? parent_->children_.size() : 0)); }
void Node::setAsFirstSibling() { setSiblingIndex(0); }

bool Node::isDescendantOf(const Node& ancestor) const {
  for (const Node* n = parent_; n; n = n->parent_)
    if (n == &ancestor) return true;
  return false;
}

// Takes the first live match at each level and does not go back to try a namesake. Empty segments
// are skipped, so "/Panel//Nombre" equals "Panel/Nombre", and a path without names gives null.
Node* Node::findChild(std::string_view path) const {
  const Node* n = this;
  while (!path.empty()) {
    const std::size_t slash = path.find('/');
    const std::string_view segment = path.substr(0, slash);
    path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
    if (segment.empty()) continue;
    const Node* next = nullptr;
    for (const auto& c : n->children_) {
      if (!c->destroyPending_ && c->name_ == segment) {
        next = c.get();
        break;
      }
    }
    if (!next) return nullptr;
    n = next;
  }
  return n == this ? nullptr : const_cast<Node*>(n);
}

Node* Node::findDescendant(std::string_view name) const {
  for (const auto& c : children_) {
    if (c->destroyPending_) continue;
    if (c->name_ == name) return c.get();
    // A child's whole subtree is searched before its next sibling, so a deep match under the first
    // child wins over a second child of that name.
    if (Node* found = c->findDescendant(name)) return found;
  }
  return nullptr;
}

bool Node::activeInHierarchy() const {
  for (const Node* n = this; n; n = n->parent_)
    if (!n->active_) return false;
  return true;
}

void Node::setActive(bool active) {
  if (active == active_) return;
  active_ = active;
  layoutChanged();
}

Vec2 Node::localToWorld(Vec2 p) const {
  // Scale, then rotate, then shift: with scale 2, rotation 90 and localPosition (100, 0), the
  // point (10, 0) goes to (20, 0), (0, 20) and finally (100, 20).
  const Vec2 inParent = localPosition_ + rotate({p.x * scale_.x, p.y * scale_.y}, rotation_);
  return parent_ ? parent_->localToWorld(inParent) : inParent;
}

// Undoes localToWorld() in the opposite order, outermost ancestor first.
Vec2 Node::worldToLocal(Vec2 w) const {
  const Vec2 inParent = parent_ ? parent_->worldToLocal(w) : w;
  const Vec2 r = rotate(inParent - localPosition_, -rotation_);
  return {safeDiv(r.x, scale_.x), safeDiv(r.y, scale_.y)};
}

Vec2 Node::position() const { return parent_ ? parent_->localToWorld(localPosition_) : localPosition_; }

void Node::setPosition(Vec2 w) { localPosition_ = parent_ ? parent_->worldToLocal(w) : w; }

void Node::setSize(Vec2 size) {
  if (size == size_) return;
  size_ = size;
  layoutChanged();
  // The parent's layout ran first and a Grid there may have put the size back to its cell, so the
  // children are placed by the size that holds.
  if (layout_.kind != LayoutKind::None) applyLayout();
}

float Node::worldRotation() const {
  float r = 0.0f;
  for (const Node* n = this; n; n = n->parent_) r += n->rotation_;
  return r;
}

Vec2 Node::worldScale() const {
  Vec2 s{1.0f, 1.0f};
  for (const Node* n = this; n; n = n->parent_) s = {s.x * n->scale_.x, s.y * n->scale_.y};
  return s;
}

Rect Node::worldRect() const {
  const Vec2 c = position();
  const Vec2 s = worldScale();
  // A negative scale mirrors the node; the absolute value keeps width and height from turning
  // negative.
  const float w = size_.x * std::fabs(s.x);
  const float h = size_.y * std::fabs(s.y);
  return {c.x - w * 0.5f, c.y - h * 0.5f, w, h};
}

bool Node::containsPoint(Vec2 worldPoint) const {
  // The point is brought into the unscaled local frame, so it is compared with size_ and not the
  // world size. Edges count as inside.
  const Vec2 p = worldToLocal(worldPoint);
  return std::fabs(p.x) <= size_.x * 0.5f && std::fabs(p.y) <= size_.y * 0.5f;
}

void Node::setLayout(const Layout& layout) {
  layout_ = layout;
  applyLayout();
}

void Node::setIgnoreLayout(bool ignore) {
  if (ignore == ignoreLayout_) return;
  ignoreLayout_ = ignore;
  layoutChanged();
}

void Node::setLayoutGap(float gap) {
  if (gap == layoutGap_) return;
  layoutGap_ = gap;
  layoutChanged();
}

void Node::layoutChanged() {
  if (parent_ && parent_->layout_.kind != LayoutKind::None) parent_->applyLayout();
}

void Node::applyLayout() {
  if (layout_.kind == LayoutKind::None) return;
  std::vector<Node*> placed;
  placed.reserve(children_.size());
  for (const auto& c : children_)
    if (c->active_ && !c->ignoreLayout_ && !c->destroyPending_) placed.push_back(c.get());
  const float pad = layout_.padding;
  // Gives where the block of children begins, measured from the container's centre. Padding shifts
  // Start and End but not Center.
  const auto startOf = [&](float extent, float total) {
    switch (layout_.align) {
      case LayoutAlign::Start: return -extent * 0.5f + pad;
      case LayoutAlign::End: return extent * 0.5f - pad - total;
      case LayoutAlign::Center: break;
    }
    return -total * 0.5f;
  };

  if (layout_.kind == LayoutKind::Horizontal || layout_.kind == LayoutKind::Vertical) {
    const bool horizontal = layout_.kind == LayoutKind::Horizontal;
    float total = 0.0f;
    for (Node* c : placed) total += horizontal ? c->size_.x : c->size_.y;
    // The check for an empty list matters: size() - 1 is unsigned and would wrap to a huge number.
    if (!placed.empty()) total += layout_.spacing * static_cast<float>(placed.size() - 1);
    // Starts at 1 as the first child's gap is ignored. Three children of 100 with spacing -20 and
    // a gap of 30 on the second total 300 - 40 + 30 = 290; centred, they sit at -95, 15 and 95.
    for (std::size_t i = 1; i < placed.size(); ++i) total += placed[i]->layoutGap_;
    if (layout_.fitContent) {
      const float fitted = std::max(0.0f, total + 2.0f * pad);
      const Vec2 newSize = horizontal ? Vec2{fitted, size_.y} : Vec2{size_.x, fitted};
      if (!(newSize == size_)) {
        // Written directly, since setSize() would start this same layout again from within.
        size_ = newSize;
        layoutChanged();
      }
    }
    float cursor = startOf(horizontal ? size_.x : size_.y, total);
    for (std::size_t i = 0; i < placed.size(); ++i) {
      Node* c = placed[i];
      if (i > 0) cursor += c->layoutGap_;
      const float extent = horizontal ? c->size_.x : c->size_.y;
      const float centre = cursor + extent * 0.5f;
      c->localPosition_ = horizontal ? Vec2{centre, 0.0f} : Vec2{0.0f, centre};
      cursor += extent + layout_.spacing;
    }
    return;
  }

  // Grid
  const int columns = std::max(1, layout_.columns);
  const int n = static_cast<int>(placed.size());
  // A single unfilled row is aligned by the cells it really has, not by the full column count.
  const int used = std::min(n, columns);
  // Rounds up: 7 children in 3 columns need (7 + 2) / 3 = 3 rows.
  const int rows = n == 0 ? 0 : (n + columns - 1) / columns;
  const Vec2 cell = layout_.cellSize;
  const Vec2 gap = layout_.cellSpacing;
  const float blockW = used * cell.x + std::max(0, used - 1) * gap.x;
  const float blockH = rows * cell.y + std::max(0, rows - 1) * gap.y;
  if (layout_.fitContent) {
    const Vec2 newSize{size_.x, std::max(0.0f, blockH + 2.0f * pad)};
    if (!(newSize == size_)) {
      size_ = newSize;
      layoutChanged();
    }
  }
  const float x0 = startOf(size_.x, blockW);
  const float y0 = startOf(size_.y, blockH);
  for (int i = 0; i < n; ++i) {
    Node* c = placed[i];
    const int col = i % columns;
    const int row = i / columns;
    if (!(c->size_ == cell)) {
      c->size_ = cell;
      // The child's own children were placed for its former size.
      if (c->layout_.kind != LayoutKind::None) c->applyLayout();
    }
    // Positions are centres, hence the half cell: two columns of 100 with a gap of 10 start at
    // -105 and sit at -55 and 55.
    c->localPosition_ = {x0 + col * (cell.x + gap.x) + cell.x * 0.5f, y0 + row * (cell.y + gap.y) + cell.y * 0.5f};
  }
}

Image& Node::setImage(std::string sheet, int sprite, Color color) {
  graphic_ = Image{std::move(sheet), sprite, color, false};
  // The reference points into graphic_ and must not be used once the node gets another kind of
  // graphic.
  return std::get<Image>(graphic_);
}

Panel& Node::setPanel(Color color) {
  graphic_ = Panel{color};
  return std::get<Panel>(graphic_);
}

Text& Node::setText(std::string text, float fontSize, Color color) {
  graphic_ = Text(std::move(text), fontSize, color);
  return std::get<Text>(graphic_);
}

Color* Node::color() {
  if (auto* i = image()) return &i->color;
  if (auto* p = panel()) return &p->color;
  return nullptr;
}

bool Node::hittable() const { return raycastTarget_ && (hasGraphic() || handlesPointer_); }

void Node::attach(std::unique_ptr<Behaviour> behaviour) {
  Behaviour& b = *behaviour;
  // The node is set and the World told before awake(), so awake() can already reach its node and
  // the behaviours attached earlier.
  b.node_ = this;
  if (handlesPointer(b)) handlesPointer_ = true;
  behaviours_.push_back(std::move(behaviour));
  world_->behaviourAttached(b);
  b.awake();
}

void Node::removeBehaviour(Behaviour& behaviour) {
  if (behaviour.node_ != this || behaviour.removed_) return;
  // The mark hides it from getBehaviour() at once and stops a second queuing, while the node still
  // owns the object.
  behaviour.removed_ = true;
  world_->pendingRemove_.push_back(&behaviour);
}

bool Node::destroyPending() const {
  for (const Node* n = this; n; n = n->parent_)
    if (n->destroyPending_) return true;
  return false;
}

// Holds an id instead of a node pointer, so it may outlive the node but must not be used after its
// World is gone. A null node gives a reference that stays empty.
NodeRef::NodeRef(const Node* node) : world_(node ? &node->world() : nullptr), id_(node ? node->id() : 0) {}

Node* NodeRef::get() const { return world_ ? world_->findById(id_) : nullptr; }

}  // namespace tapete::engine
