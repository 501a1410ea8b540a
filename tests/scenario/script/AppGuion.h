#pragma once
// Runs the real `tapete` on a fresh data directory with a script, and keeps what it printed.
#include <sys/socket.h>
#include <sys/wait.h>
#include <netinet/in.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

namespace script_test {

namespace fs = std::filesystem;

struct Salida {
    int codigo = -1;
    std::string texto;  // stdout and stderr
};

// A loopback port nothing listens on right now: the app's server is not there.
inline int puertoLibre() {
    int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
    socklen_t len = sizeof a;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len);
    ::close(fd);
    return ntohs(a.sin_port);
}

class AppGuion {
public:
    AppGuion() {
        static int n = 0;
        dir = fs::temp_directory_path() / ("tapete-script-" + std::to_string(::getpid()) + "-" + std::to_string(++n));
        fs::remove_all(dir);
        fs::create_directories(dir);
        servidor = "ws://127.0.0.1:" + std::to_string(puertoLibre());
    }
    ~AppGuion() { fs::remove_all(dir); }

    fs::path dir;
    std::string servidor;
    fs::path datos() const { return dir / "data"; }

    // Writes the script and runs the app on it; `extra` are further launcher options.
    Salida correr(const std::string& guion, const std::string& extra = "--headless") const {
        const fs::path file = dir / "guion.txt";
        std::ofstream(file) << guion;
        return lanzar("--script " + file.string() + " " + extra);
    }

    Salida lanzar(const std::string& opciones) const {
        const std::string cmd = std::string(TAPETE_APP) + " --data-dir " + datos().string() + " --server " +
                                servidor + " --frames 3600 " + opciones + " 2>&1";
        Salida s;
        FILE* p = ::popen(cmd.c_str(), "r");
        if (!p) return s;
        char buf[4096];
        for (std::size_t n; (n = std::fread(buf, 1, sizeof buf, p)) > 0;) s.texto.append(buf, n);
        const int status = ::pclose(p);
        s.codigo = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        return s;
    }
};

}  // namespace script_test
