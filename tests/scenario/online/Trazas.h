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

}  // namespace trazas
