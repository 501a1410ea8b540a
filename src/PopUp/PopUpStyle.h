#pragma once
// The look of the menus' popups and dialogs: a dark green card with a cream rim over the dimmed
// screen, a title, an optional message and the shell's cream buttons.
#include <string>

#include "engine/Button.h"
#include "engine/Node.h"
#include "engine/Types.h"

namespace tapete::popupstyle {

inline constexpr engine::Color kVelo{0, 0, 0, 150};       // the dimming over the screen
inline constexpr engine::Color kMarco{246, 240, 222, 255};
inline constexpr engine::Color kFondo{12, 74, 40, 255};
inline constexpr engine::Color kTexto{250, 246, 232, 255};

// Makes `root` a centred card of `size`: "Sombra", "Marco" and "Fondo" under everything, and the
// bold title "Titulo" near the top.
void addCard(engine::Node& root, engine::Vec2 size, const std::string& titulo);

// A wrapped text `name` across the card at `y` (relative to the card's centre).
engine::Node& addMessage(engine::Node& root, const std::string& name, const std::string& text, float y,
                         float fontSize = 30.0f);

// Gives a button made by menustyle::addButton another size, its shadow, face and label with it.
void resizeButton(engine::Node& button, engine::Vec2 size, float fontSize);

}  // namespace tapete::popupstyle
