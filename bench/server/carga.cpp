// Load generator of the game server, with its own many-connection Socket.IO client.
//
//   bench_carga                      every workload below, one report
//   bench_carga partidas [S]         35 full tables of 140 scripted apps playing whole matches
//                                    against tapete-server (--bot-delay 0) for S seconds (20)
//   bench_carga ociosas [N] [S]      N idle connections (5000) held for S seconds (30, past
//                                    the server's 25 s ping interval)
//   bench_carga vestibulo [N] [S]    the 35 tables of `partidas` while N more connections (19500)
//                                    watch the lobby: the card echo with the lobby's cost in it
//   bench_carga mediastramas [N] [K] N joined connections (10000), each announcing a frame of
//                                    999,000 bytes and sending K bytes of it (32768): the
//                                    memory the server holds for them, and how many it closed
//
// TAPETE_BENCH_SERVER=PATH measures another tapete-server build (an older one, to compare).
//
// Figures: matches per second, p50/p99 from an app's card to its "CartaMandadaCliente", the
// server's CPU (share of one core) and resident memory per connection (VmRSS growth over the
// idle server, divided by the connections). The relay comparison with the npm server is
// tapete-load's (bench/load/).
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <boost/asio/steady_timer.hpp>

#include "CanvasMain/DataPlayerJson.h"
#include "ClienteCarga.h"
#include "RawTcp.h"
#include "platform/Log.h"
#include "Reglas/Baza.h"
#include "Reglas/Carta.h"

// Each workload starts a server as a child process through Proceso, opens loopback connections to
// it, samples its CPU time and resident memory from /proc and prints the figures. The memory
// baseline has to be read after the server is listening and before the first connection. The table
// workload spreads its connections over the Hilos threads, where Guion answers each event as a
// player would and stores results in a Partidas per thread, merged once the threads are joined.
// The idle workload drives one io_context on the calling thread, and the half-frame one uses raw
// sockets. main runs the chosen workloads one after another, each with its own server.
extern char** environ;

using namespace tapete;
using carga::ConexionCarga;
using carga::Json;
using Reloj = std::chrono::steady_clock;
namespace fs = std::filesystem;

namespace {

// ---------------------------------------------------------------- the measured process

struct Proceso {
  // Stays -1 until the spawn fills it in. The destructor signals only a positive pid, because kill
  // with -1 would reach every process this user may signal.
  pid_t pid = -1;
  fs::path log;
  std::uint16_t puerto = 0;

  // Starts argv with stdout and stderr into a file; waits for the line that names the port.
  bool Arrancar(std::vector<std::string> argv, const std::string& marca, const std::vector<std::string>& entorno = {}) {
    // The process id plus a counter shared by all Proceso objects gives each child its own log,
    // also when one run starts several servers.
    log = fs::temp_directory_path() / ("bench-carga-" + std::to_string(getpid()) + "-" + std::to_string(++n_) + ".log");
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    posix_spawn_file_actions_addopen(&fa, STDOUT_FILENO, log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    // stderr is duplicated from the already redirected stdout, so this action must follow the
    // open. Both then share one file offset and do not overwrite each other.
    posix_spawn_file_actions_adddup2(&fa, STDOUT_FILENO, STDERR_FILENO);
    std::vector<char*> a;
    for (auto& x : argv) a.push_back(x.data());
    a.push_back(nullptr);
    // The environment strings are all in place before their pointers are collected below, since
    // growing the vector afterwards could move the strings and leave the pointers dangling.
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e) env.emplace_back(*e);
    env.insert(env.end(), entorno.begin(), entorno.end());
    std::vector<char*> e;
    for (auto& x : env) e.push_back(x.data());
    e.push_back(nullptr);
    const int r = posix_spawn(&pid, argv[0].c_str(), &fa, nullptr, a.data(), e.data());
    posix_spawn_file_actions_destroy(&fa);
    if (r != 0) return false;
    const auto hasta = Reloj::now() + std::chrono::seconds(20);
    // The log is reopened and read from the top every 20 ms, because the child writes it at its
    // own pace. The wait gives up after 20 s.
    while (Reloj::now() < hasta) {
      std::ifstream f(log);
      for (std::string l; std::getline(f, l);)
        if (auto p = l.find(marca); p != std::string::npos) {
          std::string resto = l.substr(p + marca.size());
          if (auto c = resto.rfind(':'); c != std::string::npos) resto = resto.substr(c + 1);
          puerto = static_cast<std::uint16_t>(std::stoi(resto));
          return true;
        }
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return false;
  }
  // SIGTERM and then a blocking waitpid: the child is gone before its log is removed and before a
  // following workload starts its own server. The error_code overload keeps a missing log from
  // throwing inside a destructor.
  ~Proceso() {
    if (pid > 0) {
      kill(pid, SIGTERM);
      waitpid(pid, nullptr, 0);
    }
    std::error_code ec;
    fs::remove(log, ec);
  }
  // CPU seconds used so far (user + system).
  double Cpu() const {
    std::ifstream f("/proc/" + std::to_string(pid) + "/stat");
    std::string s((std::istreambuf_iterator<char>(f)), {});
    // The second field of the stat line is the command name in parentheses, which may itself
    // contain spaces or parentheses. Starting two characters after the last ')' makes the first
    // token read field 3.
    std::istringstream in(s.substr(s.rfind(')') + 2));
    std::string x;
    long ut = 0, st = 0;
    for (int i = 3; i <= 15; ++i) {
      in >> x;
      if (i == 14) ut = std::stol(x);
      if (i == 15) st = std::stol(x);
    }
    // Fields 14 and 15 are user and system time in clock ticks. With 100 ticks per second, 150 +
    // 50 ticks come out as 2.0 s.
    return static_cast<double>(ut + st) / static_cast<double>(sysconf(_SC_CLK_TCK));
  }
  // Resident memory, bytes.
  double Rss() const {
    std::ifstream f("/proc/" + std::to_string(pid) + "/status");
    // The kernel gives VmRSS in units of 1024 bytes, and stod skips the padding and stops at the
    // unit: "VmRSS:  5120 kB" becomes 5242880. Without such a line the result is 0.
    for (std::string l; std::getline(f, l);)
      if (l.rfind("VmRSS:", 0) == 0) return std::stod(l.substr(6)) * 1024;
    return 0;
  }

 private:
  static inline int n_ = 0;
};

boost::asio::ip::tcp::endpoint Destino(std::uint16_t puerto) {
  return {boost::asio::ip::make_address("127.0.0.1"), puerto};
}

// Runs the io_context until `hecho` or the deadline.
bool Correr(boost::asio::io_context& ioc, const std::function<bool()>& hecho, std::chrono::milliseconds limite) {
  const auto hasta = Reloj::now() + limite;
  // `hecho` is checked between slices of 10 ms, not inside the handlers, so the deadline can be
  // overrun by about one slice.
  while (!hecho() && Reloj::now() < hasta) {
    ioc.run_for(std::chrono::milliseconds(10));
    // An io_context that runs out of work is left stopped, and every later run_for would return at
    // once without this restart.
    if (ioc.stopped()) ioc.restart();
  }
  return hecho();
}

// Takes the samples by value because nth_element reorders them. The index is rounded down: for 200
// samples and p = 0.99 it is 0.99 * 199 = 197.01, so element 197 counted from zero. No samples
// gives 0.
double Percentil(std::vector<double> v, double p) {
  if (v.empty()) return 0;
  const auto k = static_cast<std::size_t>(p * static_cast<double>(v.size() - 1));
  std::nth_element(v.begin(), v.begin() + static_cast<std::ptrdiff_t>(k), v.end());
  return v[k];
}

// The name depends only on the process id, so the workloads of one run share the path. They run in
// turn, and BorrarDb clears it before each server starts.
std::string TempDb() {
  return (fs::temp_directory_path() / ("bench-carga-" + std::to_string(getpid()) + ".db")).string();
}

void BorrarDb(const std::string& db) {
  std::error_code ec;
  for (const char* s : {"", "-wal", "-shm"}) fs::remove(db + s, ec);
}

// A load comes from one address: the request limits per address and connection are
// widened, on a server that has them (an older build, measured to compare, has not).
std::vector<std::string> LimitesAmplios(const std::string& servidor) {
  // Asks the server for its own help text and looks for one option name, which stands for all
  // four. If the help command fails or lacks that name, the list stays empty and the server is
  // started without them.
  const std::string ayuda = fs::temp_directory_path() / ("bench-carga-ayuda-" + std::to_string(getpid()));
  const std::string orden = "'" + servidor + "' --help > '" + ayuda + "' 2>&1";
  std::vector<std::string> r;
  if (std::system(orden.c_str()) == 0) {
    std::ifstream f(ayuda);
    const std::string texto((std::istreambuf_iterator<char>(f)), {});
    if (texto.find("--new-identities-per-address") != std::string::npos)
      r = {"--identities-per-minute", "1000000", "--new-identities-per-address", "1000000",
           "--seat-changes-per-minute", "1000000", "--bots-per-minute", "1000000"};
  }
  std::error_code ec;
  fs::remove(ayuda, ec);
  return r;
}

// ---------------------------------------------------------------- scripted apps at the tables

struct App {
  std::shared_ptr<ConexionCarga> c;
  std::string mesa;
  int asiento = 0;
  // `mias` is what is left of the hand, and `baza` the cards of the current trick in the order
  // they were announced. The rules need both to decide which card may be played.
  std::vector<Reglas::Carta> mias, baza;
  Reglas::Palo triunfo = Reglas::Palo::oros;
  int njuegosganar = 0;
  // Set together when a card is sent. `pendiente` stays filled until the server announces that
  // card, and this is how the echo is matched to its start time.
  Reloj::time_point enviada;
  std::optional<Reglas::Carta> pendiente;
};

// The apps and watchers first send it with no table and seat 0 as their "PlayerData". The real
// table and seat follow when the server asks with "SincronizarDatos".
Json Registro(const std::string& mesa, int asiento) {
  DataPlayer d;
  d.mesa = mesa;
  d.asiento = std::to_string(asiento);
  d.myposicion = asiento;
  return playerRecordJson(d);
}

// Drops a leading "own " of four characters, so "own UnidoMesa" and "UnidoMesa" take the same
// branch in Guion.
std::string Sin(std::string_view n) { return std::string(n.rfind("own ", 0) == 0 ? n.substr(4) : n); }

// One per generator thread, so the count and the latencies grow without a lock. `midiendo` points
// to the one flag shared by all threads and must be set before the first event arrives.
struct Partidas {
  int partidas = 0;
  std::vector<double> latencias;  // microseconds
  const std::atomic<bool>* midiendo = nullptr;
};

// Reacts to one event for one app, on the thread that owns its connection. The exchange runs from
// joining the table through the deal to bids and cards. "PedirApuesta" and "ManoCliente" are
// answered only when `mano` names this seat, otherwise they fall through with no effect.
void Guion(App& a, Partidas& r, std::string_view nombre, const Json& p) {
  const std::string n = Sin(nombre);
  // Without a `mano` the result is -1, which matches no seat, so the turn branches ignore such an
  // event.
  auto mano = [&] { return p.is_object() && p.contains("mano") ? p["mano"].get<int>() : -1; };
  if (n == "SincronizarDatos") {
    a.c->Emitir("PlayerMesa", Registro(a.mesa, a.asiento));
  } else if (n == "UnidoMesa") {
    a.c->Emitir("own_UnidoMesa", Json{{"cod", p["cod"]}});
  } else if (n == "DatosPartida") {
    a.njuegosganar = p["njuegosganar"].get<int>();
    const int m = p["mano"].get<int>();
    const auto& cartas = p["juego"]["cartas"];
    a.mias.clear();
    a.baza.clear();
    // Slot i belongs to seat (m + i) % 4. With m = 2, seat 0 takes slots 2, 6, 10, 14 and 18. Only
    // these slots and the last are read, since the names in the others may be blank.
    for (int i = 0; i < 20; ++i)
      if ((m + i) % 4 == a.asiento)
        a.mias.push_back(*Reglas::CartaDeNombres(cartas[i]["palo"].get<std::string>(), cartas[i]["figura"].get<std::string>()));
    // The last slot shows the trump card, whoever holds it.
    a.triunfo = *Reglas::PaloDeNombre(cartas[19]["palo"].get<std::string>());
  } else if (n == "PedirApuesta" && mano() == a.asiento) {
    a.c->Emitir("Apuesta", Json{{"id", a.mesa}, {"jugador", a.asiento}, {"apuesta", 1}});
  } else if (n == "ManoCliente" && mano() == a.asiento) {
    // The first card is only the fallback. The loop replaces it with the first card that the rules
    // accept for this hand, trick and trump. The hand must not be empty here.
    Reglas::Carta elegida = a.mias.front();
    for (const auto& c : a.mias)
      if (Reglas::AceptarCarta(c, a.mias, a.baza, a.triunfo)) {
        elegida = c;
        break;
      }
    a.pendiente = elegida;
    // The clock starts before the card is handed to the connection, so time spent in the client's
    // own send path counts as latency.
    a.enviada = Reloj::now();
    a.c->Emitir("CartaMandadaServidor",
                Json{{"id", a.mesa}, {"palo", std::string(Reglas::NombrePalo(elegida.palo))},
                     {"figura", std::string(Reglas::NombreFigura(elegida.figura))}, {"valor", elegida.valor},
                     {"jugador", a.asiento}});
  } else if (n == "CartaMandadaCliente") {
    const auto c = *Reglas::CartaDeNombres(p["palo"].get<std::string>(), p["figura"].get<std::string>());
    // Cards of every seat are added, the app's own included, because AceptarCarta judges the next
    // play against the whole trick so far.
    a.baza.push_back(c);
    if (p["jugador"].get<int>() == a.asiento) {
      // The hand shrinks when the server announces the card, not when it is sent, so `mias`
      // follows what the server accepted.
      std::erase(a.mias, c);
      // The flag is read when the echo arrives, so a card sent just before the window and echoed
      // inside it counts. `pendiente` is cleared either way.
      if (a.pendiente && *r.midiendo)
        r.latencias.push_back(std::chrono::duration<double, std::micro>(Reloj::now() - a.enviada).count());
      a.pendiente.reset();
    }
  } else if (n == "GanadorManoCliente") {
    a.baza.clear();
  } else if (n == "GanadorJuegoCliente") {
    // The match is over when the better team reaches the target from "DatosPartida". Only seat 0
    // counts it, so a table adds one match and not four, while each app asks for the rematch that
    // keeps the load going.
    if (std::max(p["juegosequiporojo"].get<int>(), p["juegosequipoazul"].get<int>()) >= a.njuegosganar) {
      if (a.asiento == 0 && *r.midiendo) ++r.partidas;
      a.c->Emitir("Revancha");
    }
  }
}

// The generator's connections are spread over this many threads, each with its own
// io_context, so the generator is not what the figures measure.
constexpr int kHilos = 6;

// Runs `preparar(k, ioc)` then the io_context on each of kHilos threads until Terminar();
// then `soltar(k)` on that thread, which closes and drops its connections while their
// io_context still exists.
class Hilos {
 public:
  Hilos(std::function<void(int, boost::asio::io_context&)> preparar, std::function<void(int)> soltar) {
    for (int k = 0; k < kHilos; ++k)
      hilos_.emplace_back([this, k, preparar, soltar] {
        // The io_context lives on the thread's own stack, so everything that uses it has to be
        // released by `soltar` before this function returns.
        boost::asio::io_context ioc(1);
        preparar(k, ioc);
        // Short slices let the thread notice `fin_` within about 10 ms even when its connections
        // are silent.
        while (!fin_) {
          ioc.run_for(std::chrono::milliseconds(10));
          if (ioc.stopped()) ioc.restart();
        }
        soltar(k);
        // Gives the closes begun by `soltar` 200 ms to complete before the io_context is
        // destroyed.
        ioc.run_for(std::chrono::milliseconds(200));
      });
  }
  ~Hilos() { Terminar(); }
  // May be called twice: joined threads are no longer joinable, so the destructor's call does
  // nothing after an explicit one.
  void Terminar() {
    fin_ = true;
    for (auto& t : hilos_)
      if (t.joinable()) t.join();
  }

 private:
  std::atomic<bool> fin_{false};
  std::vector<std::thread> hilos_;
};

// Waits on the calling thread until `hecho` or the deadline.
bool Esperar(const std::function<bool()>& hecho, std::chrono::milliseconds limite) {
  const auto hasta = Reloj::now() + limite;
  while (!hecho() && Reloj::now() < hasta) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  return hecho();
}

// With `vigilantes` > 0, that many more connections watch the lobby ("ShowMesas") all along.
void CargaPartidas(const std::string& servidor, int mesas, int segundos, int vigilantes = 0) {
  const std::string db = TempDb();
  BorrarDb(db);
  Proceso s;
  const char* otraDb = std::getenv("BENCH_DB");
  if (vigilantes > 0 && !otraDb) otraDb = ":memory:";  // so many identities would wait on the file
  // Port 0 lets the system choose a free port, which Arrancar reads back from the log.
  std::vector<std::string> argv{servidor, "--port", "0", "--db", otraDb ? otraDb : db, "--bot-delay", "0",
                                "--max-per-address", "100000"};
  for (auto& x : LimitesAmplios(servidor)) argv.push_back(x);
  if (!s.Arrancar(argv, "listening on ")) {
    std::cerr << "tapete-server did not start\n";
    return;
  }
  const double rssVacio = s.Rss();
  std::atomic<bool> midiendo{false};
  // Atomic because the connection callbacks on the generator threads change them while this thread
  // polls.
  std::atomic<int> abiertas{0}, fallidas{0};
  // These vectors get their kHilos slots before any thread starts and are not resized later. Each
  // thread touches only slot k, and pointers into `rs` stay valid.
  std::vector<Partidas> rs(kHilos);
  std::vector<std::vector<std::unique_ptr<App>>> apps(kHilos);
  std::vector<std::vector<std::shared_ptr<ConexionCarga>>> miran(kHilos);
  std::atomic<int> mirando{0}, listas{0};
  Hilos hilos([&](int k, boost::asio::io_context& ioc) {
    rs[k].midiendo = &midiendo;
    // Steps of kHilos deal the watchers out evenly: thread 1 takes 1, 7, 13 and so on.
    for (int w = k; w < vigilantes; w += kHilos) {
      auto c = std::make_shared<ConexionCarga>(ioc, Destino(s.puerto));
      // The callback holds a plain pointer, because a shared_ptr stored inside the connection's
      // own callback could keep it alive forever. `miran` is the owner.
      ConexionCarga* x = c.get();
      // "Mesas" can arrive many times, but a watcher counts as ready once, at its first list.
      auto primera = std::make_shared<bool>(true);
      c->alEvento = [&listas, primera](std::string_view n, const Json&) {
        if (n == "Mesas" && *primera) {
          *primera = false;
          ++listas;
        }
      };
      c->Abrir([x, &mirando, &fallidas](bool ok) {
        if (!ok) return void(++fallidas);
        ++mirando;
        x->Emitir("PlayerData", Registro("", 0));
        x->Emitir("ShowMesas");
      });
      miran[k].push_back(std::move(c));
    }
    // A table's four apps stay on one thread. With 35 tables, threads 0 to 4 get six tables each
    // and thread 5 gets five.
    for (int m = k; m < mesas; m += kHilos)
      for (int a = 0; a < 4; ++a) {
        auto app = std::make_unique<App>();
        app->mesa = "M-" + std::to_string(m + 1);
        app->asiento = a;
        app->c = std::make_shared<ConexionCarga>(ioc, Destino(s.puerto));
        // Stays valid when the unique_ptr moves into `apps`, since the App itself does not move.
        App* x = app.get();
        Partidas* r = &rs[k];
        app->c->alEvento = [x, r](std::string_view n, const Json& p) { Guion(*x, *r, n, p); };
        app->c->Abrir([x, &abiertas, &fallidas](bool ok) {
          if (!ok) return void(++fallidas);
          ++abiertas;
          x->c->Emitir("PlayerData", Registro("", 0));
        });
        apps[k].push_back(std::move(app));
      }
  }, [&](int k) {
    for (auto& a : apps[k]) a->c->Cerrar();
    apps[k].clear();
    for (auto& c : miran[k]) c->Cerrar();
    miran[k].clear();
  });
  const int n = mesas * 4;
  Esperar([&] { return abiertas + fallidas == n; }, std::chrono::seconds(20));
  if (vigilantes > 0) Esperar([&] { return listas + fallidas >= vigilantes; }, std::chrono::seconds(120));
  std::this_thread::sleep_for(std::chrono::seconds(1));  // every table deals before measuring
  const double rss = s.Rss();
  const double cpu0 = s.Cpu();
  const auto t0 = Reloj::now();
  midiendo = true;
  std::this_thread::sleep_for(std::chrono::seconds(segundos));
  midiendo = false;
  const double dt = std::chrono::duration<double>(Reloj::now() - t0).count();
  const double cpu = s.Cpu() - cpu0;
  int vivos = 0;  // watchers still connected: none cut for the lobby's own traffic
  for (auto& h : miran)
    for (auto& c : h) vivos += c->Abierta() ? 1 : 0;
  // The threads must be joined before the merge below, because they write their Partidas without a
  // lock.
  hilos.Terminar();
  Partidas r;
  for (const auto& x : rs) {
    r.partidas += x.partidas;
    r.latencias.insert(r.latencias.end(), x.latencias.begin(), x.latencias.end());
  }
  if (vigilantes > 0) {
    std::printf("vestibulo  %d lobby watchers (%d had the list, %d still open at the end)\n", vigilantes, listas.load(),
                vivos);
  }
  std::printf("partidas   %d tables, %d apps (%d failed to connect), %.0f s\n", mesas, n, fallidas.load(), dt);
  std::printf("           matches/s %.2f   card->CartaMandadaCliente p50 %.0f us  p99 %.0f us  (%zu cards)\n",
              r.partidas / dt, Percentil(r.latencias, 0.5), Percentil(r.latencias, 0.99), r.latencias.size());
  std::printf("           server CPU %.0f%% of one core   RSS %.1f MB, %.1f KB per connection\n", 100 * cpu / dt,
              rss / 1e6, (rss - rssVacio) / n / 1024);
  BorrarDb(db);
}

// ---------------------------------------------------------------- idle connections

// A server for loads of many connections from this one address; false when it did not start.
bool ArrancarParaConexiones(Proceso& s, const std::string& servidor, const std::string& db) {
  BorrarDb(db);
  if (s.Arrancar({servidor, "--port", "0", "--db", db, "--max-per-address", "100000"}, "listening on ")) return true;
  std::cerr << "tapete-server did not start\n";
  return false;
}

void CargaOciosas(const std::string& servidor, int conexiones, int segundos) {
  const std::string db = TempDb();
  Proceso s;
  if (!ArrancarParaConexiones(s, servidor, db)) return;
  const double rssVacio = s.Rss();
  boost::asio::io_context ioc(1);
  std::vector<std::shared_ptr<ConexionCarga>> cs;
  // Plain ints are enough here, because the callbacks run inside Correr on this same thread.
  int abiertas = 0, fallidas = 0, cerradas = 0;
  for (int i = 0; i < conexiones; ++i) {
    auto c = std::make_shared<ConexionCarga>(ioc, Destino(s.puerto));
    c->alCerrar = [&cerradas] { ++cerradas; };
    c->Abrir([&](bool ok) { ok ? ++abiertas : ++fallidas; });
    cs.push_back(c);
    // Limits how many handshakes are pending. At i = 199 it waits until more than 99 have settled,
    // so about 100 stay in flight while the next 200 are started.
    if (i % 200 == 199) Correr(ioc, [&] { return abiertas + fallidas > i - 100; }, std::chrono::seconds(10));
  }
  Correr(ioc, [&] { return abiertas + fallidas == conexiones; }, std::chrono::seconds(30));
  const double rss = s.Rss();
  const double cpu0 = s.Cpu();
  const auto t0 = Reloj::now();
  // The condition is never true, so this lasts the full time. It has to run the io_context and not
  // just sleep, or the server's pings would go unanswered.
  Correr(ioc, [] { return false; }, std::chrono::seconds(segundos));
  const double dt = std::chrono::duration<double>(Reloj::now() - t0).count();
  int vivas = 0;
  for (auto& c : cs) vivas += c->Abierta() ? 1 : 0;
  std::printf("ociosas    %d connections (%d failed), held %.0f s: %d still open\n", conexiones, fallidas, dt, vivas);
  std::printf("           server CPU %.1f%% of one core   RSS %.1f MB, %.1f KB per connection\n",
              100 * (s.Cpu() - cpu0) / dt, rss / 1e6, (rss - rssVacio) / conexiones / 1024);
  for (auto& c : cs) c->Cerrar();
  BorrarDb(db);
}

// ---------------------------------------------------------------- half-sent frames

void CargaMediasTramas(const std::string& servidor, int conexiones, int enviados) {
  const std::string db = TempDb();
  Proceso s;
  if (!ArrancarParaConexiones(s, servidor, db)) return;
  const double rssVacio = s.Rss();
  std::vector<std::unique_ptr<rawtcp::Peer>> pares;
  int fallidas = 0;
  // 0x81 marks a final text frame. The header announces 999,000 bytes but only `enviados` follow;
  // with 32768 the server is left waiting for 966,232 more.
  const std::string parte = rawtcp::clientHeader(0x81, 999000) + std::string(static_cast<std::size_t>(enviados), 'a');
  double rssPico = rssVacio;
  for (int i = 0; i < conexiones; ++i) {
    auto p = std::make_unique<rawtcp::Peer>();
    if (!p->join(s.puerto) || !p->send(parte)) {
      ++fallidas;
      continue;
    }
    pares.push_back(std::move(p));
    if (i % 500 == 499) rssPico = std::max(rssPico, s.Rss());
  }
  // Leaves the server a second to read what is still in the socket buffers before its memory is
  // sampled.
  std::this_thread::sleep_for(std::chrono::seconds(1));
  const double rss = s.Rss();
  rssPico = std::max(rssPico, rss);
  int cerradas = 0;
  // Reads whatever each peer was sent until a close frame (opcode 8) or 5 ms of silence. Only a
  // close frame counts as closed. With 10,000 silent peers this pass takes about 50 s.
  for (auto& p : pares)
    for (auto f = p->readFrame(std::chrono::milliseconds(5)); f; f = p->readFrame(std::chrono::milliseconds(5)))
      if (f->opcode() == 8) {
        ++cerradas;
        break;
      }
  std::printf("mediastramas %d joined connections (%d failed), each %d bytes into a 999000-byte frame\n", conexiones,
              fallidas, enviados);
  std::printf("           server RSS %.1f MB idle, %.1f MB after (peak %.1f MB): %.1f KB per connection; %d closed by the server\n",
              rssVacio / 1e6, rss / 1e6, rssPico / 1e6, (rss - rssVacio) / conexiones / 1024, cerradas);
  BorrarDb(db);
}

// Index 0 is the workload's name, so its numbers start at 1. A missing argument gives the default,
// and text that is not a number makes stoi throw.
int Numero(const std::vector<std::string>& a, std::size_t i, int defecto) {
  return i < a.size() ? std::stoi(a[i]) : defecto;
}

}  // namespace

int main(int argc, char** argv) {
  // Writing to a connection the server has already closed then returns an error instead of ending
  // the generator.
  signal(SIGPIPE, SIG_IGN);
  rlimit lim{};
  getrlimit(RLIMIT_NOFILE, &lim);
  // Every connection takes a descriptor here and another in the server, so the soft limit is
  // raised to the hard one before any server is started.
  lim.rlim_cur = lim.rlim_max;  // the children inherit it
  setrlimit(RLIMIT_NOFILE, &lim);
  platform::setLogSink([](std::string_view) {});

  const std::vector<std::string> a(argv + 1, argv + argc);
  const std::string modo = a.empty() ? "todo" : a[0];
  const char* otro = std::getenv("TAPETE_BENCH_SERVER");
  const std::string servidor = otro && *otro ? otro : TAPETE_SERVER;
  if (modo == "partidas" || modo == "todo") CargaPartidas(servidor, 35, Numero(a, 1, 20));
  if (modo == "ociosas" || modo == "todo") CargaOciosas(servidor, Numero(a, 1, 5000), Numero(a, 2, 30));
  // The command line gives connections before seconds, while CargaPartidas takes seconds first,
  // hence index 2 before index 1.
  if (modo == "vestibulo" || modo == "todo") CargaPartidas(servidor, 35, Numero(a, 2, 20), Numero(a, 1, 19500));
  if (modo == "mediastramas" || modo == "todo") CargaMediasTramas(servidor, Numero(a, 1, 10000), Numero(a, 2, 32768));
  // An unknown name has matched none of the workloads above, so nothing has run when the usage
  // text is printed.
  if (modo != "todo" && modo != "partidas" && modo != "ociosas" && modo != "mediastramas" && modo != "vestibulo") {
    std::cerr << "usage: bench_carga [partidas [S] | ociosas [N] [S] | vestibulo [N] [S] | mediastramas [N] [K]]\n";
    return 2;
  }
}
