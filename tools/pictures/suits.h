// The four suit symbols of the Spanish deck, drawn as outlined paths.
#pragma once

#include "paint.h"

enum Suit { kOros = 0, kCopas = 1, kEspadas = 2, kBastos = 3 };

// The colour of a suit's corner numbers and frame.
Rgb suitInk(int suit);

// Size is the symbol's height (a coin's diameter); angle turns it about its centre.
void drawOro(cairo_t* cr, const Place& p);
void drawCopa(cairo_t* cr, const Place& p);
void drawEspada(cairo_t* cr, const Place& p);
void drawBasto(cairo_t* cr, const Place& p);
void drawSuit(cairo_t* cr, int suit, const Place& p);
