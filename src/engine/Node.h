#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "engine/Behaviour.h"
#include "engine/Graphic.h"
#include "engine/Layout.h"
#include "engine/Types.h"

namespace tapete::engine {

class World;

// How a node and everything under it is drawn on top of its own colours: shade above 1 brightens
// pictures and panels toward white, below 1 darkens them (texts keep their colour); fade
// multiplies the opacity of all. Controls show their state with it.
struct Look {
  float shade = 1.0f;
  float fade = 1.0f;
  constexpr bool operator==(const Look&) const = default;
};
// A look inside another (a control inside a faded panel).
constexpr Look combined(Look outer, Look inner) { return {outer.shade * inner.shade, outer.fade * inner.fade}; }
Color shaded(Color c, Look look);

// A node of the scene tree. Owned by its parent (the root by its World); made by World::createNode,
// Node::addChild or World::instantiate, removed by World::destroy.
//
// Placement (design units, y down): position() is the world (screen) position of the node's centre;
// localPosition() is that centre relative to the parent's centre, in the parent's rotated and
// scaled frame. size() is the unscaled width and height; rotation() degrees about the axis out of
// the screen, clockwise on screen; scale() per axis. Children are drawn in order after their parent
// (later children on top) and hit in the reverse order.
class Node {
 public:
  ~Node();
  Node(const Node&) = delete;
  Node& operator=(const Node&) = delete;

  NodeId id() const { return id_; }
  World& world() const { return *world_; }
  const std::string& name() const { return name_; }
  void setName(std::string name) { name_ = std::move(name); }
  // A label other components find this node by (World::findWithTag); "" when none.
  const std::string& tag() const { return tag_; }
  void setTag(std::string tag) { tag_ = std::move(tag); }

  // --- hierarchy
  Node* parent() const { return parent_; }  // null only for the root
  std::size_t childCount() const { return children_.size(); }
  Node* child(std::size_t index) const { return index < children_.size() ? children_[index].get() : nullptr; }
  Node& addChild(std::string name);
  // Moves this node under newParent (null = the root). keepWorldPosition keeps its screen position,
  // rotation and scale; otherwise its local values are kept. A layout on newParent places it.
  void setParent(Node* newParent, bool keepWorldPosition = true);
  int siblingIndex() const;
  void setSiblingIndex(int index);
  void setAsLastSibling();  // drawn above its siblings
  void setAsFirstSibling();
  bool isDescendantOf(const Node& ancestor) const;
  // Path of direct-child names ("Panel/Nombre"), inactive children included.
  Node* findChild(std::string_view path) const;
  // First descendant with this name, depth first in sibling order, inactive ones included.
  Node* findDescendant(std::string_view name) const;

  // --- active flag: an inactive node and its subtree are not updated, drawn or hit.
  bool activeSelf() const { return active_; }
  bool activeInHierarchy() const;
  void setActive(bool active);

  // --- placement
  Vec2 localPosition() const { return localPosition_; }
  void setLocalPosition(Vec2 p) { localPosition_ = p; }
  Vec2 position() const;
  void setPosition(Vec2 worldPosition);
  Vec2 size() const { return size_; }
  void setSize(Vec2 size);
  float rotation() const { return rotation_; }
  void setRotation(float degrees) { rotation_ = degrees; }
  float worldRotation() const;
  Vec2 scale() const { return scale_; }
  void setScale(Vec2 scale) { scale_ = scale; }
  Vec2 worldScale() const;
  Rect worldRect() const;                 // centre position(), size() x worldScale(), rotation ignored
  bool containsPoint(Vec2 worldPoint) const;  // honours rotation
  Vec2 worldToLocal(Vec2 worldPoint) const;   // into this node's frame, relative to its centre
  Vec2 localToWorld(Vec2 localPoint) const;

  // --- layout of the children, and whether this child escapes its parent's layout
  const Layout& layout() const { return layout_; }
  void setLayout(const Layout& layout);
  bool ignoreLayout() const { return ignoreLayout_; }
  void setIgnoreLayout(bool ignore);
  // Extra room before this child in its parent's Horizontal or Vertical layout (a group set apart).
  float layoutGap() const { return layoutGap_; }
  void setLayoutGap(float gap);
  void applyLayout();  // places the children now (normally automatic)

  // --- drawing
  const Graphic& graphic() const { return graphic_; }
  bool hasGraphic() const { return graphic_.index() != 0; }
  Image& setImage(std::string sheet, int sprite = 0, Color color = kWhite);
  Panel& setPanel(Color color);
  Text& setText(std::string text, float fontSize = 24.0f, Color color = kBlack);
  void clearGraphic() { graphic_ = std::monostate{}; }
  Image* image() { return std::get_if<Image>(&graphic_); }
  const Image* image() const { return std::get_if<Image>(&graphic_); }
  Panel* panel() { return std::get_if<Panel>(&graphic_); }
  const Panel* panel() const { return std::get_if<Panel>(&graphic_); }
  Text* text() { return std::get_if<Text>(&graphic_); }
  const Text* text() const { return std::get_if<Text>(&graphic_); }
  Color* color();  // image or panel colour; null otherwise (a text: Text::setColor)

  Look look() const { return look_; }
  void setLook(Look look) { look_ = look; }

  // Children are clipped to this node's rect (drawing and hits): a scroll viewport.
  bool clipChildren() const { return clipChildren_; }
  void setClipChildren(bool clip) { clipChildren_ = clip; }

  // A subtree that seldom changes (a background of many layers): a backend may draw it once into
  // a picture and show that picture while nothing drawn in the subtree changes. Nested ones inside
  // it are drawn as part of it. Off by default.
  bool cacheDrawing() const { return cacheDrawing_; }
  void setCacheDrawing(bool cache) { cacheDrawing_ = cache; }

  // --- pointer hits. A node is hit when it is active in the hierarchy, raycastTarget() is on, it
  // has a graphic or a pointer-handling behaviour, the point is inside it and inside every
  // clipping ancestor. Default on.
  bool raycastTarget() const { return raycastTarget_; }
  void setRaycastTarget(bool on) { raycastTarget_ = on; }
  bool hittable() const;

  // --- behaviours
  template <class T, class... Args>
  T& addBehaviour(Args&&... args) {
    static_assert(std::is_base_of_v<Behaviour, T>, "T must derive from Behaviour");
    auto owned = std::make_unique<T>(std::forward<Args>(args)...);
    T& ref = *owned;
    attach(std::move(owned));
    return ref;
  }
  template <class T>
  T* getBehaviour() const {
    for (const auto& b : behaviours_)
      if (!b->removed_)
        if (auto* t = dynamic_cast<T*>(b.get())) return t;
    return nullptr;
  }
  template <class T>
  std::vector<T*> getBehaviours() const {
    std::vector<T*> out;
    for (const auto& b : behaviours_)
      if (!b->removed_)
        if (auto* t = dynamic_cast<T*>(b.get())) out.push_back(t);
    return out;
  }
  // This node first, then its descendants depth first (inactive ones included).
  template <class T>
  T* getBehaviourInChildren() const {
    if (auto* t = getBehaviour<T>()) return t;
    for (const auto& c : children_)
      if (!c->destroyPending_)
        if (auto* t = c->getBehaviourInChildren<T>()) return t;
    return nullptr;
  }
  // This node first, then its ancestors.
  template <class T>
  T* getBehaviourInParent() const {
    for (const Node* n = this; n; n = n->parent_)
      if (auto* t = n->getBehaviour<T>()) return t;
    return nullptr;
  }
  std::size_t behaviourCount() const { return behaviours_.size(); }
  Behaviour& behaviour(std::size_t index) const { return *behaviours_[index]; }
  // Deferred like destroy: onDestroy and removal at the end of the frame.
  void removeBehaviour(Behaviour& behaviour);

  // True from the moment destroy() was called on this node or an ancestor.
  bool destroyPending() const;

 private:
  friend class World;
  Node(World& world, NodeId id, std::string name);
  void attach(std::unique_ptr<Behaviour> behaviour);
  void layoutChanged();  // a change that moves resting places: re-apply the parent's layout

  World* world_;
  NodeId id_;
  std::string name_;
  std::string tag_;
  Node* parent_ = nullptr;
  std::vector<std::unique_ptr<Node>> children_;
  std::vector<std::unique_ptr<Behaviour>> behaviours_;
  bool active_ = true;
  bool destroyPending_ = false;
  bool raycastTarget_ = true;
  bool clipChildren_ = false;
  bool cacheDrawing_ = false;
  bool ignoreLayout_ = false;
  bool handlesPointer_ = false;
  float layoutGap_ = 0.0f;
  Vec2 localPosition_{};
  Vec2 size_{100.0f, 100.0f};
  Vec2 scale_{1.0f, 1.0f};
  float rotation_ = 0.0f;
  Layout layout_{};
  Graphic graphic_{};
  Look look_{};
};

// A weak reference to a node: get() is null once the node is gone (freed at the end of the frame
// it was destroyed in) or pending destruction.
class NodeRef {
 public:
  NodeRef() = default;
  NodeRef(const Node* node);
  Node* get() const;
  Node* operator->() const { return get(); }
  explicit operator bool() const { return get() != nullptr; }
  NodeId id() const { return id_; }
  bool operator==(const NodeRef& o) const { return world_ == o.world_ && id_ == o.id_; }

 private:
  World* world_ = nullptr;
  NodeId id_ = 0;
};

}  // namespace tapete::engine
