// The card sheet and the card back.
#pragma once

#include "sheet.h"

// Cards are drawn at twice their 90 x 135 on-screen size.
constexpr int kCardWidth = 180;
constexpr int kCardHeight = 270;

SheetDef cardSheet();  // "Baraja_espanhola_completa"
SheetDef cardBack();   // "card_back"

// One card face: suit 0..3, number 1..12.
void drawCardFace(cairo_t* cr, int suit, int number);
