/*
 * Turns marked-up text into a flat list of text and sprite runs in one scan from left to right.
 * readTag() judges what stands at each '<'; whatever it rejects stays in the pending text. A
 * recognised tag first flushes that text with the weight in force so far, then takes effect.
 * plainText() uses the same scan and keeps the text runs.
 */
#include "engine/TextMarkup.h"

#include <cctype>

namespace tapete::engine {
namespace {

// Only `s` is lowered, so `prefix` must be given in lower case.
bool startsWithNoCase(std::string_view s, std::string_view prefix) {
    if (s.size() < prefix.size()) return false;
    for (size_t i = 0; i < prefix.size(); ++i) {
        if (std::tolower(static_cast<unsigned char>(s[i])) != prefix[i]) return false;
    }
    return true;
}

enum class Tag { None, BoldOpen, BoldClose, Sprite };

struct ParsedTag {
    Tag tag = Tag::None;
    // Bytes to skip, from '<' through '>'; 0 when there is no tag.
    size_t length = 0;
    int sprite = -1;
};

// Reads a tag at the start of `s` (which begins with '<').
ParsedTag readTag(std::string_view s) {
    if (startsWithNoCase(s, "<b>")) return {Tag::BoldOpen, 3};
    if (startsWithNoCase(s, "</b>")) return {Tag::BoldClose, 4};
    size_t i = 0;
    if (startsWithNoCase(s, "<sprite=")) {
        // The length of the prefix just matched, as is the 14 below.
        i = 8;
    } else if (startsWithNoCase(s, "<sprite index=")) {
        i = 14;
    } else {
        return {};
    }
    const bool quoted = i < s.size() && s[i] == '"';
    if (quoted) ++i;
    const size_t digitsStart = i;
    long value = 0;
    while (i < s.size() && std::isdigit(static_cast<unsigned char>(s[i]))) {
        value = value * 10 + (s[i] - '0');
        // Checked after each digit, so a long row of digits cannot overflow `value` and the later
        // cast to int fits.
        if (value > 1'000'000) return {};  // no sheet is that large; keep it as text
        ++i;
    }
    if (i == digitsStart) return {};
    if (quoted) {
        if (i >= s.size() || s[i] != '"') return {};
        ++i;
    }
    if (i >= s.size() || s[i] != '>') return {};
    // For <sprite="12"> the digits end at 11, the quote is passed and '>' is at 12, so the length
    // is 13.
    return {Tag::Sprite, i + 1, static_cast<int>(value)};
}

}  // namespace

std::vector<TextRun> parseMarkup(std::string_view markup, bool baseBold, bool richText) {
    std::vector<TextRun> runs;
    if (!richText) {
        if (!markup.empty()) runs.push_back({TextRun::Kind::Text, std::string(markup), baseBold, -1});
        return runs;
    }
    int boldDepth = 0;
    auto appendText = [&](std::string_view piece) {
        if (piece.empty()) return;
        const bool bold = baseBold || boldDepth > 0;
        // A dropped "</b>" leaves the weight as it was, so "a</b>b" becomes the single run "ab".
        if (!runs.empty() && runs.back().kind == TextRun::Kind::Text && runs.back().bold == bold) {
            runs.back().text.append(piece);
        } else {
            runs.push_back({TextRun::Kind::Text, std::string(piece), bold, -1});
        }
    };

    size_t textStart = 0;
    size_t i = 0;
    while (i < markup.size()) {
        if (markup[i] != '<') {
            ++i;
            continue;
        }
        const ParsedTag tag = readTag(markup.substr(i));
        if (tag.tag == Tag::None) {
            // Steps over the '<' alone, so a tag right behind it is still found: "<<b>x" gives a
            // plain "<" and a bold "x".
            ++i;
            continue;
        }
        appendText(markup.substr(textStart, i - textStart));
        switch (tag.tag) {
            case Tag::BoldOpen: ++boldDepth; break;
            case Tag::BoldClose:
                if (boldDepth > 0) --boldDepth;
                break;
            case Tag::Sprite:
                runs.push_back({TextRun::Kind::Sprite, {}, baseBold || boldDepth > 0, tag.sprite});
                break;
            case Tag::None: break;
        }
        i += tag.length;
        textStart = i;
    }
    // Flushes what follows the last tag, or the entire text if there was none.
    appendText(markup.substr(textStart));
    return runs;
}

std::string plainText(std::string_view markup) {
    std::string out;
    for (const TextRun& run : parseMarkup(markup)) {
        if (run.kind == TextRun::Kind::Text) out += run.text;
    }
    return out;
}

}  // namespace tapete::engine
