// The court figures of the Spanish deck, drawn into a 180 x 270 card.
#pragma once

#include <cairo.h>

void drawSota(cairo_t* cr, int suit);     // a page standing with his suit's symbol
void drawCaballo(cairo_t* cr, int suit);  // a rider on a horse
void drawRey(cairo_t* cr, int suit);      // a crowned king
