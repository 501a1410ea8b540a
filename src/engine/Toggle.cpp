/*
 * Keeps toggles and their groups in agreement. A requested change goes through apply(), which
 * checks the group's rule, stores and shows the value, has the group turn the others off and
 * notifies last. Toggle and group point at each other without owning, so each unhooks itself when
 * destroyed.
 */
#include "engine/Toggle.h"

#include <algorithm>

namespace tapete::engine {

Toggle::~Toggle() {
  if (group_) group_->removeToggle(*this);
}

void Toggle::onDestroy() {
  if (group_) group_->removeToggle(*this);
  // Cleared so that the destructor does not use the group again.
  group_ = nullptr;
}

void Toggle::setIsOn(bool on) { apply(on, true); }
void Toggle::setIsOnWithoutNotify(bool on) { apply(on, false); }

void Toggle::apply(bool on, bool notify) {
  if (on == isOn_) return;
  if (!on && group_ && !group_->allowSwitchOff_) {
    // The group keeps one toggle on: this one may only go off when another one is on.
    bool another = false;
    for (Toggle* t : group_->toggles_)
      if (t != this && t->isOn_) another = true;
    if (!another) return;
  }
  isOn_ = on;
  showCheckmark();
  // The others go off first: with A on, turning B on notifies A with false, then B with true.
  if (on && group_) group_->turnedOn(*this, notify);
  if (notify) onValueChanged.invoke(isOn_);
}

void Toggle::setGroup(ToggleGroup* group) {
  if (group == group_) return;
  if (group_) group_->removeToggle(*this);
  group_ = group;
  if (group_) {
    group_->add(*this);
    // A toggle that joins while on wins over the one already on.
    if (isOn_) group_->turnedOn(*this, true);
  }
}

void Toggle::setCheckmark(Node* checkmark) {
  checkmark_ = NodeRef(checkmark);
  showCheckmark();
}

Node* Toggle::checkmark() const { return checkmark_.get(); }

void Toggle::showCheckmark() {
  if (Node* c = checkmark_.get()) c->setActive(isOn_);
}

void Toggle::press() {
  if (interactable() && isActiveAndEnabled()) setIsOn(!isOn_);
}

ToggleGroup::~ToggleGroup() {
  for (Toggle* t : toggles_) t->group_ = nullptr;
}

Toggle* ToggleGroup::activeToggle() const {
  for (Toggle* t : toggles_)
    if (t->isOn_) return t;
  return nullptr;
}

void ToggleGroup::setAllTogglesOff() {
  const bool allow = allowSwitchOff_;
  // Without this, apply() would refuse to turn off the last toggle that is on.
  allowSwitchOff_ = true;
  std::vector<Toggle*> list = toggles_;
  for (Toggle* t : list) t->setIsOn(false);
  allowSwitchOff_ = allow;
}

void ToggleGroup::add(Toggle& t) {
  if (std::find(toggles_.begin(), toggles_.end(), &t) == toggles_.end()) toggles_.push_back(&t);
}

void ToggleGroup::removeToggle(Toggle& t) { std::erase(toggles_, &t); }

void ToggleGroup::turnedOn(Toggle& on, bool notify) {
  // A copy, because listeners may change the group's membership during the loop.
  std::vector<Toggle*> list = toggles_;
  for (Toggle* t : list) {
    if (t == &on || !t->isOn_) continue;
    // Set directly, not through apply(): `on` is already on, so the group's rule holds.
    t->isOn_ = false;
    t->showCheckmark();
    if (notify) t->onValueChanged.invoke(false);
  }
}

}  // namespace tapete::engine
