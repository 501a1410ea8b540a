#pragma once
// The real processes of the server scenarios: a tapete-server on a loopback port, and the
// npm socket.io-client crowd (cliente.js) that speaks for the apps. Lines are read with a
// time limit; nothing here sleeps to let time pass.

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

extern char** environ;

namespace prueba {

using Json = nlohmann::ordered_json;
using namespace std::chrono_literals;
using Reloj = std::chrono::steady_clock;

// A child with its stdin writable and one output (stdout or stderr) read by lines.
class Proceso {
 public:
  Proceso(const std::vector<std::string>& argv, bool leerStderr, const std::vector<std::string>& entorno = {}) {
    int in[2], out[2];
    if (pipe(in) != 0 || pipe(out) != 0) return;
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    posix_spawn_file_actions_adddup2(&fa, in[0], STDIN_FILENO);
    posix_spawn_file_actions_adddup2(&fa, out[1], leerStderr ? STDERR_FILENO : STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&fa, in[1]);
    posix_spawn_file_actions_addclose(&fa, out[0]);
    std::vector<std::string> args = argv;
    std::vector<char*> cargv;
    for (auto& a : args) cargv.push_back(a.data());
    cargv.push_back(nullptr);
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e) env.emplace_back(*e);
    env.insert(env.end(), entorno.begin(), entorno.end());
    std::vector<char*> cenv;
    for (auto& e : env) cenv.push_back(e.data());
    cenv.push_back(nullptr);
    if (posix_spawn(&pid_, args[0].c_str(), &fa, nullptr, cargv.data(), cenv.data()) != 0) pid_ = -1;
    posix_spawn_file_actions_destroy(&fa);
    close(in[0]);
    close(out[1]);
    in_ = in[1];
    out_ = out[0];
    signal(SIGPIPE, SIG_IGN);
  }
  ~Proceso() {
    if (in_ >= 0) close(in_);
    if (pid_ > 0 && !terminado_) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
    if (out_ >= 0) close(out_);
  }
  Proceso(const Proceso&) = delete;
  Proceso& operator=(const Proceso&) = delete;

  bool vivo() const { return pid_ > 0 && !terminado_; }
  pid_t pid() const { return pid_; }
  void senal(int s) {
    if (vivo()) kill(pid_, s);
  }

  void escribir(const std::string& linea) {
    const std::string l = linea + "\n";
    std::size_t hecho = 0;
    while (hecho < l.size()) {
      const ssize_t n = write(in_, l.data() + hecho, l.size() - hecho);
      if (n <= 0) return;
      hecho += static_cast<std::size_t>(n);
    }
  }

  // The next line, or nothing at the deadline or at the end of output.
  std::optional<std::string> linea(Reloj::time_point hasta) {
    for (;;) {
      if (auto nl = buf_.find('\n'); nl != std::string::npos) {
        std::string l = buf_.substr(0, nl);
        buf_.erase(0, nl + 1);
        todas_.push_back(l);
        return l;
      }
      if (out_ < 0) return std::nullopt;
      const auto queda = std::chrono::duration_cast<std::chrono::milliseconds>(hasta - Reloj::now()).count();
      pollfd p{out_, POLLIN, 0};
      if (poll(&p, 1, static_cast<int>(std::max<long long>(0, queda))) <= 0) return std::nullopt;
      char trozo[65536];
      const ssize_t n = read(out_, trozo, sizeof trozo);
      if (n <= 0) return std::nullopt;
      buf_.append(trozo, static_cast<std::size_t>(n));
    }
  }

  // Waits for a line containing `parte`; the lines read meanwhile stay in todas().
  std::optional<std::string> esperar(const std::string& parte, std::chrono::milliseconds limite = 10s) {
    for (std::size_t i = visto_; i < todas_.size(); ++i)
      if (todas_[i].find(parte) != std::string::npos) {
        return todas_[i];
      }
    visto_ = todas_.size();
    const auto hasta = Reloj::now() + limite;
    while (auto l = linea(hasta)) {
      ++visto_;
      if (l->find(parte) != std::string::npos) return l;
    }
    return std::nullopt;
  }

  // Exit status, or nothing while still running at the deadline.
  std::optional<int> esperarFin(std::chrono::milliseconds limite = 10s) {
    const auto hasta = Reloj::now() + limite;
    while (Reloj::now() < hasta) {
      int st = 0;
      if (waitpid(pid_, &st, WNOHANG) == pid_) {
        terminado_ = true;
        while (linea(Reloj::now() + 50ms)) {
        }
        return WIFEXITED(st) ? WEXITSTATUS(st) : 128 + WTERMSIG(st);
      }
      linea(Reloj::now() + 20ms);
    }
    return std::nullopt;
  }

  // Drains what has arrived, then every line so far.
  const std::vector<std::string>& todas() {
    while (linea(Reloj::now())) {
    }
    return todas_;
  }
  std::string texto() {
    std::string t;
    for (const auto& l : todas()) t += l + "\n";
    return t;
  }
  bool contiene(const std::string& parte) {
    for (const auto& l : todas())
      if (l.find(parte) != std::string::npos) return true;
    return false;
  }

 private:
  pid_t pid_ = -1;
  int in_ = -1, out_ = -1;
  bool terminado_ = false;
  std::string buf_;
  std::vector<std::string> todas_;
  std::size_t visto_ = 0;
};

// A tapete-server on a free loopback port, its log read from stderr.
class Servidor {
 public:
  explicit Servidor(std::vector<std::string> extra = {}, std::string db = "")
      : dir_(std::filesystem::temp_directory_path() /
             ("tapete-server-test-" + std::to_string(getpid()) + "-" + std::to_string(contador()++))) {
    std::filesystem::create_directories(dir_);
    db_ = db.empty() ? (dir_ / "server.db").string() : db;
    // The scenarios read state back with a second "PlayerData" and try many nicks: the
    // request limits are wide here, and the limits' own tests set theirs.
    std::vector<std::string> argv{TAPETE_SERVER, "--port", "0", "--db", db_, "--bot-delay", "0",
                                  "--games-to-win", "1", "--turn-time", "30",
                                  "--identities-per-minute", "1000", "--new-identities-per-address", "1000",
                                  "--nick-changes-per-minute", "1000", "--seat-changes-per-minute", "1000"};
    argv.insert(argv.end(), extra.begin(), extra.end());
    p_ = std::make_unique<Proceso>(argv, true);
    if (auto l = p_->esperar("listening on ", 15s)) {
      puerto_ = l->substr(l->rfind(':') + 1);
    }
  }
  ~Servidor() {
    p_.reset();
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
  }
  bool listo() const { return !puerto_.empty(); }
  std::string url() const { return "http://127.0.0.1:" + puerto_; }
  const std::string& db() const { return db_; }
  Proceso& log() { return *p_; }
  // Stops it the way an operator does, and waits for the exit.
  std::optional<int> parar(int s = SIGTERM) {
    p_->senal(s);
    return p_->esperarFin();
  }

 private:
  static int& contador() {
    static int n = 0;
    return n;
  }
  std::filesystem::path dir_;
  std::string db_;
  std::unique_ptr<Proceso> p_;
  std::string puerto_;
};

struct Recibido {
  std::string quien;
  std::string nombre;
  Json payload;  // null when the event came without one
};

// The npm clients, one process holding any number of named connections.
class Clientes {
 public:
  Clientes()
      : p_({TAPETE_NODE, std::string(TAPETE_SCENARIO_DIR) + "/cliente.js"}, false,
           {"NODE_PATH=" + std::string(TAPETE_INTEROP_DIR) + "/node_modules"}) {}

  // Connects `quien`; true once it is open.
  bool abrir(const std::string& quien, const std::string& url) {
    p_.escribir(Json::array({"open", quien, url}).dump());
    return esperarEstado(quien, "open").has_value();
  }
  void emitir(const std::string& quien, const std::string& evento) {
    p_.escribir(Json::array({"emit", quien, evento}).dump());
  }
  void emitir(const std::string& quien, const std::string& evento, const Json& payload) {
    p_.escribir(Json::array({"emit", quien, evento, payload}).dump());
  }
  void cerrar(const std::string& quien) { p_.escribir(Json::array({"close", quien}).dump()); }

  // The first event not yet taken that `quien` received with that name (and that `cumple`
  // accepts); events of other names stay for later calls.
  std::optional<Json> esperar(const std::string& quien, const std::string& nombre,
                              std::chrono::milliseconds limite = 10s,
                              const std::function<bool(const Json&)>& cumple = nullptr) {
    const auto hasta = Reloj::now() + limite;
    for (;;) {
      for (auto it = pendientes_.begin(); it != pendientes_.end(); ++it)
        if (it->quien == quien && it->nombre == nombre && (!cumple || cumple(it->payload))) {
          Json p = it->payload;
          pendientes_.erase(it);
          return p;
        }
      if (!leer(hasta)) return std::nullopt;
    }
  }
  // The next event of `quien` not yet taken, whatever its name.
  std::optional<Recibido> siguiente(const std::string& quien, std::chrono::milliseconds limite = 10s) {
    const auto hasta = Reloj::now() + limite;
    for (;;) {
      for (auto it = pendientes_.begin(); it != pendientes_.end(); ++it)
        if (it->quien == quien) {
          Recibido r = *it;
          pendientes_.erase(it);
          return r;
        }
      if (!leer(hasta)) return std::nullopt;
    }
  }
  // Every event `quien` has received so far and not taken, in order (and takes them).
  std::vector<Recibido> tomar(const std::string& quien) {
    while (leer(Reloj::now())) {
    }
    std::vector<Recibido> r;
    for (auto it = pendientes_.begin(); it != pendientes_.end();)
      if (it->quien == quien) {
        r.push_back(*it);
        it = pendientes_.erase(it);
      } else {
        ++it;
      }
    return r;
  }
  // A connection report ("open", "close"): its text.
  std::optional<std::string> esperarEstado(const std::string& quien, const std::string& que,
                                           std::chrono::milliseconds limite = 10s) {
    const auto hasta = Reloj::now() + limite;
    for (;;) {
      for (auto it = estados_.begin(); it != estados_.end(); ++it)
        if (it->first == quien && it->second.rfind(que + "\t", 0) == 0) {
          std::string t = it->second.substr(que.size() + 1);
          estados_.erase(it);
          return t;
        }
      if (!leer(hasta)) return std::nullopt;
    }
  }
  std::string salida() { return p_.texto(); }
  // The names of every event `quien` received so far, in order, taken or not.
  const std::vector<std::string>& historial(const std::string& quien) { return historial_[quien]; }

 private:
  bool leer(Reloj::time_point hasta) {
    auto l = p_.linea(hasta);
    if (!l) return false;
    const auto t1 = l->find('\t');
    const auto t2 = l->find('\t', t1 + 1);
    if (t1 == std::string::npos || t2 == std::string::npos) return true;
    const std::string quien = l->substr(0, t1), que = l->substr(t1 + 1, t2 - t1 - 1), resto = l->substr(t2 + 1);
    if (que == "ev") {
      Json a = Json::parse(resto, nullptr, false);
      if (a.is_array() && !a.empty()) {
        pendientes_.push_back({quien, a[0].get<std::string>(), a.size() > 1 ? a[1] : Json()});
        historial_[quien].push_back(pendientes_.back().nombre);
      }
    } else {
      estados_.emplace_back(quien, que + "\t" + resto);
    }
    return true;
  }

  Proceso p_;
  std::vector<Recibido> pendientes_;
  std::vector<std::pair<std::string, std::string>> estados_;
  std::map<std::string, std::vector<std::string>> historial_;
};

}  // namespace prueba
