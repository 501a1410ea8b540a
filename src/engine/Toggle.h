#pragma once

#include <vector>

#include "engine/Control.h"
#include "engine/Node.h"
#include "engine/Input.h"
#include "engine/Signal.h"

namespace tapete::engine {

class Node;
class ToggleGroup;

// An on/off control. A click flips it; in a group, turning one on turns the others off, and the
// one that is on cannot be turned off by a click unless the group allows switching off.
class Toggle : public Control {
 public:
  ~Toggle() override;

  Signal<bool> onValueChanged;

  bool isOn() const { return isOn_; }
  void setIsOn(bool on);  // notifies when the value changes
  void setIsOnWithoutNotify(bool on);

  ToggleGroup* group() const { return group_; }
  void setGroup(ToggleGroup* group);

  // A node shown while on and hidden while off (the check mark).
  void setCheckmark(Node* checkmark);
  Node* checkmark() const;

  void press() override;  // a click: flips it
  void onDestroy() override;

 private:
  friend class ToggleGroup;
  void apply(bool on, bool notify);
  void showCheckmark();

  bool isOn_ = false;
  ToggleGroup* group_ = nullptr;
  NodeRef checkmark_;
};

class ToggleGroup : public Behaviour {
 public:
  ~ToggleGroup() override;

  bool allowSwitchOff() const { return allowSwitchOff_; }
  void setAllowSwitchOff(bool allow) { allowSwitchOff_ = allow; }

  Toggle* activeToggle() const;  // the first one that is on
  bool anyTogglesOn() const { return activeToggle() != nullptr; }
  void setAllTogglesOff();
  const std::vector<Toggle*>& toggles() const { return toggles_; }

 private:
  friend class Toggle;
  void add(Toggle& t);
  void removeToggle(Toggle& t);
  void turnedOn(Toggle& t, bool notify);

  bool allowSwitchOff_ = false;
  std::vector<Toggle*> toggles_;
};

}  // namespace tapete::engine
