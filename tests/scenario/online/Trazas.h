#pragma once
// What the online scenarios with tapete processes share: a folder per test, the server's ws://
// address, and the JSON-lines traces the apps and the server write, read as they grow.
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

#include "Proceso.h"

namespace trazas {

namespace fs = std::filesystem;
using Json = nlohmann::json;
using namespace std::chrono_literals;

inline fs::path carpeta(const std::string& nombre) {
    static int n = 0;
    fs::path d = fs::temp_directory_path() /
                 ("tapete-online-srv-" + std::to_string(::getpid()) + "-" + nombre + std::to_string(++n));
    fs::remove_all(d);
    fs::create_directories(d);
    return d;
}

inline std::string ws(const prueba::Servidor& s) {
    const std::string url = s.url();
    return "ws://" + url.substr(url.find("://") + 3);
}

// Every whole line read so far; a line still being written is left for the next read.
inline std::vector<Json> leerTraza(const fs::path& f) {
    std::vector<Json> out;
    std::ifstream in(f);
    std::string linea;
    while (std::getline(in, linea)) {
        Json j = Json::parse(linea, nullptr, false);
        if (!j.is_discarded()) out.push_back(std::move(j));
    }
    return out;
}

inline bool esperarTraza(const fs::path& f, const std::function<bool(const std::vector<Json>&)>& hecho,
                         std::chrono::milliseconds limite) {
    const auto fin = std::chrono::steady_clock::now() + limite;
    while (std::chrono::steady_clock::now() < fin) {
        if (hecho(leerTraza(f))) return true;
        std::this_thread::sleep_for(50ms);
    }
    return false;
}

// The 20 cards of a rejoin ("DatosReconectarPartida") show every card the app had in view when
// that game was dealt to it (`deck` as its trace's "deal" has it; ["", ""] is a hidden card).
inline bool mismasCartasVistas(const Json& cartas, const Json& deck) {
    if (cartas.size() != 20 || deck.size() != 20) return false;
    for (std::size_t i = 0; i < 20; ++i)
        if (deck[i] != Json::array({"", ""}) && Json::array({cartas[i]["palo"], cartas[i]["figura"]}) != deck[i])
            return false;
    return true;
}

// A script that accepts the main menu's offer to go back to the table and waits for the table.
inline void GuionVolverALaMesa(const fs::path& guion) {
    std::ofstream(guion) << "until ConfirmarReconectar(Clone)/Botones/Aceptar 30\n"
                            "click ConfirmarReconectar(Clone)/Botones/Aceptar\n"
                            "until GameController(Clone)/CanvasJuego 15\n";
}

}  // namespace trazas
