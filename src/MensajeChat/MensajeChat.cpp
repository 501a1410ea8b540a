/*
 * Builds, filters and measures chat text through free functions that share no state. Button text
 * and typed text become a message, which is joined to a name as markup; the line estimate then
 * parses that same markup, so tags are not counted as letters.
 */
#include "MensajeChat/MensajeChat.h"

#include <algorithm>

#include "engine/Graphic.h"
#include "engine/Utf8.h"

namespace tapete::chat {

std::string TextoDeBoton(std::string_view n) {
    static constexpr std::string_view frases[] = {"Hola.", "+1", "Good Game.", "LOL", "WTF", "Adiós."};
    // The number is matched as text and indexes the table from kPrimeraFrase: "63" gives entry 2,
    // "Good Game.". The table needs one entry for each number in the range.
    for (int i = kPrimeraFrase; i <= kUltimaFrase; ++i)
        if (n == std::to_string(i)) return std::string(frases[i - kPrimeraFrase]);
    return "<sprite=" + std::string(n) + ">";
}

std::string EliminarEmojiUnicode(std::string_view texto) {
    const std::string limpio = engine::sanitizeUtf8(texto);
    std::string out;
    out.reserve(limpio.size());
    for (std::size_t i = 0; i < limpio.size();) {
        const std::size_t fin = engine::nextCharStart(limpio, i);
        const auto lead = static_cast<unsigned char>(limpio[i]);
        // One byte is U+0000..U+007F; two bytes led by C2 or C3 are U+0080..U+00FF.
        if (lead < 0x80 || ((lead == 0xC2 || lead == 0xC3) && fin - i == 2)) out.append(limpio, i, fin - i);
        i = fin;
    }
    return out;
}

// Counts UTF-16 units, so "a" is refused while a single emoji above U+FFFF, two units, passes.
bool SePuedeEnviar(std::string_view texto) { return engine::utf16Length(texto) > 1; }

std::string LineaChat(std::string_view nombre, std::string_view mensaje) {
    std::string s = "<b>";
    s += nombre;
    s += ":</b> ";
    s += mensaje;
    return s;
}

int LineasEstimadas(std::string_view linea, int letrasPorLinea) {
    // At least 1, since cerrar divides by it.
    const std::size_t porLinea = static_cast<std::size_t>(std::max(1, letrasPorLinea));
    // A line break inside a message starts a line of its own.
    std::size_t lineas = 0;
    std::size_t letras = 0;
    auto cerrar = [&] {
        // Rounds up, and an empty line still takes one: with 20 letters a line, 41 letters give 3
        // and 0 give 1.
        lineas += std::max<std::size_t>(1, (letras + porLinea - 1) / porLinea);
        letras = 0;
    };
    for (const engine::TextRun& r : engine::parseMarkup(linea)) {
        if (r.kind == engine::TextRun::Kind::Sprite) {
            letras += 2;
            continue;
        }
        std::string_view t = r.text;
        for (std::size_t nl; (nl = t.find('\n')) != std::string_view::npos; t.remove_prefix(nl + 1)) {
            letras += engine::utf16Length(t.substr(0, nl));
            cerrar();
        }
        letras += engine::utf16Length(t);
    }
    // Closes the last line, which has no line break after it.
    cerrar();
    return static_cast<int>(lineas);
}

}  // namespace tapete::chat
