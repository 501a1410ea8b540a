#pragma once
// Pieces the two profile screens share: the title bar, the nick field, the consent button.
#include <string>

#include "engine/Button.h"
#include "engine/Node.h"
#include "engine/TextField.h"

namespace tapete::vistaperfil {

// A bar across the top of `screen` with the title; its button `accion` (label `etiqueta`) at the left.
engine::Button& barra(engine::Node& screen, const std::string& titulo, const std::string& accion,
                      const std::string& etiqueta);

// "Nick": a white background (the answers paint it) holding the one-line field "Input".
engine::TextField& campoNick(engine::Node& parent, engine::Vec2 at);

// A text on its own node that takes no press.
engine::Node& texto(engine::Node& parent, const std::string& name, const std::string& text, engine::Vec2 size,
                    engine::Vec2 at, float font);

// The consent button "GDPR"; what a press does follows the consent update (BotonConsentimiento).
engine::Node& botonConsentimiento(engine::Node& parent, engine::Vec2 at);

}  // namespace tapete::vistaperfil
