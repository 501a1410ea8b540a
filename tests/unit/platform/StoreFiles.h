#pragma once
// The files of a settings store seen from outside it, and the identity one sync stores.
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/SettingsStore.h"

namespace tapete::testing {

inline std::string readBytes(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

inline std::vector<std::filesystem::path> filesStartingWith(const std::filesystem::path& dir,
                                                            std::string_view prefix) {
    std::vector<std::filesystem::path> out;
    for (const auto& e : std::filesystem::directory_iterator(dir))
        if (e.path().filename().string().starts_with(prefix)) out.push_back(e.path());
    return out;
}

// The six keys of one identity sync; sync n is told apart from every other by all six.
struct Identity {
    std::string id, nick, token, idavatar;
    std::int32_t voz = 0, puntos = 0;
    friend bool operator==(const Identity&, const Identity&) = default;
};

inline Identity identity(int n) {
    const std::string s = std::to_string(n);
    return {"id-" + s, "nick-" + s, "token-" + s, s, n % 2, n};
}

inline bool storeIdentity(platform::SettingsStore& store, const Identity& x) {
    return store.setAll({{"id", x.id},
                         {"nick", x.nick},
                         {"token", x.token},
                         {"idavatar", x.idavatar},
                         {"voz", x.voz},
                         {"puntos", x.puntos}});
}

// No value when a key is missing.
inline std::optional<Identity> storedIdentity(const platform::SettingsStore& store) {
    auto id = store.getString("id"), nick = store.getString("nick"), token = store.getString("token"),
         idavatar = store.getString("idavatar");
    if (!id || !nick || !token || !idavatar || !store.has("voz") || !store.has("puntos")) return std::nullopt;
    return Identity{*id, *nick, *token, *idavatar, store.getInt("voz"), store.getInt("puntos")};
}

inline std::string describe(const std::optional<Identity>& x) {
    if (!x) return "(no identity)";
    return x->id + " " + x->nick + " " + x->token + " " + x->idavatar + " " + std::to_string(x->voz) + " " +
           std::to_string(x->puntos);
}

}  // namespace tapete::testing
