#pragma once
// The look the shell's screens share: the green table cloth and the cream buttons.
#include <string>

#include "engine/Button.h"
#include "engine/Node.h"
#include "engine/Types.h"

namespace tapete::menustyle {

inline constexpr engine::Color kCloth{18, 104, 56, 255};
inline constexpr engine::Color kClothEdge{10, 66, 34, 255};
inline constexpr engine::Color kTitle{250, 246, 232, 255};
inline constexpr engine::Color kButtonFace{246, 240, 222, 255};
inline constexpr engine::Color kButtonShadow{0, 0, 0, 90};
inline constexpr engine::Color kButtonText{14, 78, 42, 255};
inline constexpr engine::Vec2 kButtonSize{360, 78};

// A dark rim and the lighter cloth, under everything else of `screen`.
void addTableBackground(engine::Node& screen);

// The four cards of one figure (1 as, 12 rey ...) fanned out as a decoration that is not hit,
// centred at `at` relative to `screen`.
void addFan(engine::Node& screen, const std::string& name, engine::Vec2 at, int figura);

// A child `name` of `parent` (sized kButtonSize) with a shadow, a face and a bold label; the
// Button sits on the child itself, so it is found as ".../<name>".
engine::Button& addButton(engine::Node& parent, const std::string& name, const std::string& label);

}  // namespace tapete::menustyle
