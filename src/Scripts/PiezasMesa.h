#pragma once
// Building blocks of the table screens: the view's elements and those a host adds to it are
// made from these, so both tables share one look.
#include <string>

#include "engine/Button.h"
#include "engine/Node.h"
#include "engine/Types.h"

namespace tapete::piezasmesa {

inline constexpr engine::Color kCrema{250, 245, 230, 255};
inline constexpr engine::Color kTinta{22, 52, 32, 255};
inline constexpr engine::Color kOro{232, 196, 98, 255};
inline constexpr engine::Color kBorde{120, 86, 30, 255};  // rim of the buttons

// A child of `padre`, `tam` large, centred at `centro` (design units).
engine::Node& nodo(engine::Node& padre, const char* nombre, engine::Vec2 centro, engine::Vec2 tam);

// One line of text that presses go through.
engine::Node& texto(engine::Node& padre, const char* nombre, engine::Vec2 centro, engine::Vec2 tam, std::string s,
                    float letra, engine::Color color, bool negrita = false,
                    engine::HAlign h = engine::HAlign::Center);

// A button: a rim (the Button's node) with a face `margen` units smaller and a bold label "Texto".
engine::Button& boton(engine::Node& padre, const char* nombre, engine::Vec2 centro, engine::Vec2 tam,
                      const std::string& etiqueta, float letra, engine::Color cara = kCrema, float margen = 6);

}  // namespace tapete::piezasmesa
