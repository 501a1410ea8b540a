/*
 * Adds up weighted match points and reads whole numbers strictly from text, giving no value where
 * a looser parser would guess.
 */
#include "CanvasMain/DataPlayer.h"

#include <charconv>

namespace tapete {

std::int32_t computeTotalpuntos(const DataPlayer& p) {
    return p.puntosjuegosganados + 2 * p.solosganados + 4 * p.varnelasganadas + 5 * p.quintolasganadas;
}

std::optional<std::int32_t> parseWholeNumber(std::string_view text) {
    if (!text.empty() && text.front() == '+') {
        text.remove_prefix(1);
        // from_chars takes a minus but no plus. Without this test, "+-5" would lose its plus and
        // pass as -5.
        if (!text.empty() && text.front() == '-') return std::nullopt;
    }
    if (text.empty()) return std::nullopt;
    std::int32_t v = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
    if (ec != std::errc{} || end != text.data() + text.size()) return std::nullopt;
    return v;
}

}  // namespace tapete
