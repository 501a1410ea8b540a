#pragma once
// The markup parser behind parseMarkup() and TextRun (declared with Text in engine/Graphic.h).
// Pure code, shared by every backend. Tags are case-insensitive; bold nests; a "</b>" with no
// open bold is dropped; an unclosed "<b>" lasts to the end; sprite numbers may be quoted. Adjacent
// text of one weight is merged into one run; empty text runs are never produced.
#include <string>
#include <string_view>

#include "engine/Graphic.h"

namespace tapete::engine {

// What a person reads, without tags; each sprite becomes nothing.
std::string plainText(std::string_view markup);

}  // namespace tapete::engine
