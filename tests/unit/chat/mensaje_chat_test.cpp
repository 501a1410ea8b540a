// The chat's texts: buttons, the input filter, the sending rule, the shown line.
#include <gtest/gtest.h>

#include "MensajeChat/MensajeChat.h"

using namespace tapete::chat;

TEST(MensajeChat, EachButtonAppendsItsPhraseOrItsSprite) {
    const std::pair<const char*, const char*> casos[] = {
        {"61", "Hola."}, {"62", "+1"},   {"63", "Good Game."},  {"64", "LOL"},        {"65", "WTF"},
        {"66", "Adiós."}, {"12", "<sprite=12>"}, {"0", "<sprite=0>"}, {"60", "<sprite=60>"}, {"67", "<sprite=67>"},
    };
    for (const auto& [n, texto] : casos) EXPECT_EQ(TextoDeBoton(n), texto) << n;
}

TEST(MensajeChat, TheFilterKeepsLatin1AndDropsEverythingAbove) {
    const std::pair<std::string, std::string> casos[] = {
        {"Hola", "Hola"},
        {"añó ÿ", "añó ÿ"},                                  // U+00F1, U+00F3, U+00FF stay
        {"a\xF0\x9F\x98\x80\xF0\x9F\x98\x81z", "az"},        // a run of emoji goes as one
        {"\xE2\x82\xAC" "5", "5"},                           // U+20AC, three bytes
        {"\xC4\x80x", "x"},                                  // U+0100, the first one out
        {"ok\xFF", "ok"},                                    // not UTF-8
        {"", ""},
    };
    for (const auto& [entrada, salida] : casos) EXPECT_EQ(EliminarEmojiUnicode(entrada), salida) << entrada;
}

TEST(MensajeChat, OnlyMessagesOfMoreThanOneUnitAreSent) {
    EXPECT_FALSE(SePuedeEnviar(""));
    EXPECT_FALSE(SePuedeEnviar("a"));
    EXPECT_FALSE(SePuedeEnviar("ñ"));
    EXPECT_TRUE(SePuedeEnviar("ab"));
    EXPECT_TRUE(SePuedeEnviar("\xF0\x9F\x98\x80")) << "outside the BMP a character is two units";
}

TEST(MensajeChat, TheShownLineBoldsTheNameAndLeavesMarkupAlone) {
    EXPECT_EQ(LineaChat("Ana", "hola"), "<b>Ana:</b> hola");
    EXPECT_EQ(LineaChat("<b>x", "<sprite=3>"), "<b><b>x:</b> <sprite=3>");
}

TEST(MensajeChat, TheLineEstimateCountsReadLettersPicturesAndBreaks) {
    struct Caso {
        const char* linea;
        int letras;
        int lineas;
    };
    const Caso casos[] = {
        {"", 10, 1},
        {"<b>Ana:</b> hola", 10, 1},              // "Ana: hola" is nine letters: tags are not read
        {"<b>Ana:</b> hola!", 10, 1},             // ten fit exactly
        {"<b>Ana:</b> hola!!", 10, 2},
        {"<sprite=3><sprite=4><sprite=5>", 5, 2},  // a picture takes two letters' room
        {"ab\ncd", 10, 2},                        // a break inside a message starts a line
        {"ab\n\n", 10, 3},
        {"ñññññ", 4, 2},                          // letters, not bytes
        {"abc", 0, 3},                            // no room counts as one letter a line
    };
    for (const Caso& c : casos) EXPECT_EQ(LineasEstimadas(c.linea, c.letras), c.lineas) << c.linea << " / " << c.letras;
}
