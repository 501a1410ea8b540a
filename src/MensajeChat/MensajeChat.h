#pragma once
// The texts of the table chat: what an emoji or quick-phrase button appends, the filter of the
// chat input, the rule for sending and the shown line. Pure: the online table calls these.
#include <string>
#include <string_view>

namespace tapete::chat {

// The emoji sheet of `<sprite=N>` and its pictures 0..kEmojis-1 (the emoji buttons).
inline constexpr const char* kHojaEmoji = "Emoji";
inline constexpr int kEmojis = 16;
// The quick-phrase buttons are numbered 61 to 66.
inline constexpr int kPrimeraFrase = 61;
inline constexpr int kUltimaFrase = 66;

// The history's line height and a generous average letter width, over its font size.
inline constexpr float kAltoDeLinea = 1.17f;
inline constexpr float kAnchoDeLetra = 0.62f;

// What button n appends to the chat input: "Hola." for "61" ... "Adiós." for "66", otherwise
// "<sprite=n>".
std::string TextoDeBoton(std::string_view n);

// The text with every character outside U+0000..U+00FF removed (emoji from a device keyboard);
// Latin-1 letters such as ñ and ó stay. Invalid UTF-8 is dropped too.
std::string EliminarEmojiUnicode(std::string_view texto);

// A message goes out only with more than one character (16-bit units).
bool SePuedeEnviar(std::string_view texto);

// "<b>nombre:</b> mensaje"; markup inside either text takes effect when shown.
std::string LineaChat(std::string_view nombre, std::string_view mensaje);

// How many lines a shown line takes when about `letrasPorLinea` letters fit a line (an inline
// picture counts as two letters). An estimate on the generous side: the scene has no font metrics.
int LineasEstimadas(std::string_view linea, int letrasPorLinea);

}  // namespace tapete::chat
