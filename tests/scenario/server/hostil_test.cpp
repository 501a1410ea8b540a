// Hostile clients against a real tapete-server, over raw TCP and the npm client. Each case
// makes one attack while a healthy table (one app and three server players) plays on: the
// attack must be refused, and the table's card echo must not stall. The echo bound here is
// loose, to catch a frozen server (seconds) and not to time it; bench_carga measures it.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <atomic>
#include <fstream>
#include <thread>

#include "Ingenua.h"
#include "RawTcp.h"

using namespace prueba;
using rawtcp::clientHeader;
using rawtcp::Peer;
using rawtcp::text;

namespace {

constexpr auto kEcoTolerado = 250ms;

// One app with three server players at `mesa`, answering its turns; it times the echo of
// each card it plays ("CartaMandadaCliente" of its own seat).
class MesaSana {
 public:
  MesaSana(Clientes& c, const Servidor& s, const std::string& mesa) : c_(c) {
    v_.asiento = 0;
    v_.mesa = mesa;
    listo_ = Identificar(c, "sano", s).has_value();
    if (listo_) SentarConBots(c, "sano", mesa, 0);
  }
  bool listo() const { return listo_; }

  // Plays for `tiempo`.
  void Jugar(std::chrono::milliseconds tiempo) {
    const auto hasta = Reloj::now() + tiempo;
    while (Reloj::now() < hasta) {
      auto e = c_.siguiente("sano", std::chrono::duration_cast<std::chrono::milliseconds>(hasta - Reloj::now()));
      if (!e) break;
      const std::string n = Anotar(v_, *e);
      if (n == "CartaMandadaCliente" && enviada_ && e->payload.value("jugador", -1) == v_.asiento) {
        ecos_.push_back(Reloj::now() - *enviada_);
        enviada_.reset();
      }
      if (n == "ManoCliente" && GameOnLine::ReadMano(e->payload, "ManoCliente") == v_.asiento)
        enviada_ = Reloj::now();
      Responder(c_, "sano", v_, n, *e);
      if (v_.terminada) {  // one match after another, for as long as it is asked to play
        c_.emitir("sano", "Revancha");
        v_.terminada = false;
        v_.marcador = {};
      }
    }
  }
  // Plays while `durante` runs on another thread.
  void JugarMientras(const std::function<void()>& durante) {
    std::atomic<bool> fin{false};
    std::thread t([&] {
      durante();
      fin = true;
    });
    while (!fin) Jugar(200ms);
    t.join();
    Jugar(300ms);
  }
  std::size_t Ecos() const { return ecos_.size(); }
  std::chrono::milliseconds PeorEco() const {
    Reloj::duration peor{};
    for (auto e : ecos_) peor = std::max(peor, e);
    return std::chrono::duration_cast<std::chrono::milliseconds>(peor);
  }

 private:
  Clientes& c_;
  Vista v_;
  bool listo_ = false;
  std::optional<Reloj::time_point> enviada_;
  std::vector<Reloj::duration> ecos_;
};

// The table kept playing, and no echo took long.
#define EXPECT_MESA_SANA(m)                                                 \
  do {                                                                      \
    EXPECT_GT((m).Ecos(), 0u) << "the healthy table played no card";        \
    EXPECT_LT((m).PeorEco(), kEcoTolerado) << "the healthy table stalled"; \
  } while (0)

// A server whose request limits are the defaults (the scenarios' own widen them).
std::vector<std::string> PorDefecto(std::vector<std::string> mas = {}) {
  std::vector<std::string> a{"--games-to-win",           "99", "--identities-per-minute", "3",
                             "--new-identities-per-address", "20", "--nick-changes-per-minute", "6",
                             "--seat-changes-per-minute", "12"};
  a.insert(a.end(), mas.begin(), mas.end());
  return a;
}

std::uint16_t Puerto(const Servidor& s) { return static_cast<std::uint16_t>(std::stoi(s.url().substr(s.url().rfind(':') + 1))); }

// Upgraded and joined to the namespace ("40"), or only upgraded.
bool Abrir(Peer& p, std::uint16_t puerto, bool unir) {
  if (unir) return p.join(puerto);
  if (!p.connect(puerto)) return false;
  auto res = p.http(Peer::upgradeRequest());
  return res && res->rfind("HTTP/1.1 101", 0) == 0 && p.readText().has_value();
}

int CodigoDeCierre(Peer& p) {
  for (;;) {
    auto f = p.readFrame(5000ms);
    if (!f) return -1;
    if (f->opcode() == 8) return f->code();
  }
}

std::string MuchasClaves(int n) {
  std::string s = "42[\"PlayerData\",{";
  for (int i = 0; i < n; ++i) s += (i ? ",\"" : "\"") + std::to_string(100000 + i) + "\":1";
  return s + "}]";
}

long RssKb(pid_t pid) {
  std::ifstream f("/proc/" + std::to_string(pid) + "/status");
  std::string l;
  while (std::getline(f, l))
    if (l.rfind("VmRSS:", 0) == 0) return std::stol(l.substr(6));
  return -1;
}

class Hostil : public ConClientesNpm {};

}  // namespace

// 99,000 keys in one message, before joining and after: refused by size or by the member
// bound before anything is parsed.
TEST_F(Hostil, AMessageOfManyKeysIsRefusedUnparsed) {
  Servidor s(PorDefecto());
  ASSERT_TRUE(s.listo()) << s.log().texto();
  Clientes c;
  MesaSana m(c, s, "M-1");
  ASSERT_TRUE(m.listo());
  const std::uint16_t puerto = Puerto(s);
  std::vector<std::pair<std::string, int>> cierres;
  m.JugarMientras([&] {
    const struct {
      const char* que;
      bool unido;
      std::string mensaje;
    } casos[] = {
        {"99,000 keys before joining", false, MuchasClaves(99000)},
        {"99,000 keys after joining", true, MuchasClaves(99000)},
        {"1,000 keys within the size", true, MuchasClaves(1000)},
    };
    for (const auto& k : casos)
      for (int i = 0; i < 5; ++i) {
        Peer p;
        if (!Abrir(p, puerto, k.unido) || !p.send(text(k.mensaje))) {
          cierres.emplace_back(k.que, -2);
          continue;
        }
        cierres.emplace_back(k.que, CodigoDeCierre(p));
      }
  });
  for (const auto& [que, codigo] : cierres) {
    const bool esperado = std::string(que).find("within") != std::string::npos ? codigo == 1002 : codigo == 1009;
    EXPECT_TRUE(esperado) << que << ": closed with " << codigo;
  }
  EXPECT_TRUE(s.log().contiene("members in one place")) << s.log().texto();
  EXPECT_MESA_SANA(m);
}

// Frames announced at 999,000 bytes and never finished: an unjoined connection is refused
// from the header, a joined one past the message bound; the server's memory stays put.
TEST_F(Hostil, HalfSentFramesHoldNoMemory) {
  Servidor s(PorDefecto({"--max-per-address", "5000"}));
  ASSERT_TRUE(s.listo()) << s.log().texto();
  Clientes c;
  MesaSana m(c, s, "M-2");
  ASSERT_TRUE(m.listo());
  m.Jugar(300ms);
  const long antes = RssKb(s.log().pid());
  const std::uint16_t puerto = Puerto(s);
  std::vector<std::unique_ptr<Peer>> pares;
  std::size_t cerradas = 0;
  m.JugarMientras([&] {
    for (int i = 0; i < 600; ++i) {
      auto p = std::make_unique<Peer>();
      if (!Abrir(*p, puerto, i % 2 == 0)) continue;
      p->send(clientHeader(0x81, 999000) + std::string(60000, 'a'));
      pares.push_back(std::move(p));
    }
    for (auto& p : pares) cerradas += CodigoDeCierre(*p) == 1009 ? 1 : 0;
  });
  EXPECT_EQ(cerradas, pares.size());
  EXPECT_GT(pares.size(), 500u);
  const long despues = RssKb(s.log().pid());
  EXPECT_LT(despues - antes, 64 * 1024) << "RSS " << antes << " kB -> " << despues << " kB";
  EXPECT_MESA_SANA(m);
}

// Connections that never send anything: the address gets its 32 and no more, each newcomer
// closed at once; the server said how many descriptors it took.
TEST_F(Hostil, SilentConnectionsAreCountedFromTheAccept) {
  Servidor s(PorDefecto());
  ASSERT_TRUE(s.listo()) << s.log().texto();
  EXPECT_TRUE(s.log().contiene("descriptors")) << s.log().texto();
  Clientes c;
  MesaSana m(c, s, "M-3");
  ASSERT_TRUE(m.listo());
  const std::uint16_t puerto = Puerto(s);
  std::vector<std::unique_ptr<Peer>> pares;
  std::size_t cerradas = 0;
  m.JugarMientras([&] {
    for (int i = 0; i < 300; ++i) {
      auto p = std::make_unique<Peer>();
      if (p->connect(puerto)) pares.push_back(std::move(p));
    }
    for (auto& p : pares) cerradas += p->closedByServer(20ms) ? 1 : 0;
  });
  EXPECT_GE(cerradas, 300u - 32u);
  EXPECT_LE(cerradas, 300u - 30u) << "one address gets 32 connections, the npm peer's two included";
  EXPECT_TRUE(s.log().contiene("more than 32 from that address"));
  EXPECT_MESA_SANA(m);
}

// Identities asked for again and again, new or with a forged token: a few a minute per
// connection and per address, the refusals logged once a period and not once each.
TEST_F(Hostil, IdentitiesAreFewAMinute) {
  Servidor s(PorDefecto());
  ASSERT_TRUE(s.listo()) << s.log().texto();
  Clientes c;
  MesaSana m(c, s, "M-4");
  ASSERT_TRUE(m.listo());
  auto real = Identificar(c, "real", s);
  ASSERT_TRUE(real);
  for (int k = 0; k < 8; ++k) {
    const std::string quien = "x" + std::to_string(k);
    ASSERT_TRUE(c.abrir(quien, s.url()));
    for (int i = 0; i < 40; ++i)
      c.emitir(quien, "PlayerData", i % 2 ? RegistroIdentidad("", "") : RegistroIdentidad(real->id, "00ff"));
  }
  m.Jugar(1500ms);
  std::size_t identidades = 0;
  for (int k = 0; k < 8; ++k)
    for (const auto& e : c.tomar("x" + std::to_string(k))) identidades += e.nombre == "SincronizarDatos" ? 1 : 0;
  // 20 new ones for the address, two of them already the healthy app's and "real"'s.
  EXPECT_LE(identidades, 18u);
  EXPECT_GT(identidades, 0u);
  std::size_t lineas = 0;
  for (const auto& l : s.log().todas()) lineas += l.find("over its limit per minute") != std::string::npos ? 1 : 0;
  EXPECT_GT(lineas, 0u);
  EXPECT_LE(lineas, 15u) << "a refusal a request";
  EXPECT_MESA_SANA(m);
}

// "new identity, a seat, LevantarBots" round the tables: the identities run out, and each
// one left gives its seat up, so the tables stay free for real players.
TEST_F(Hostil, OneConnectionCannotFillTheTables) {
  Servidor s(PorDefecto());
  ASSERT_TRUE(s.listo()) << s.log().texto();
  Clientes c;
  MesaSana m(c, s, "M-35");
  ASSERT_TRUE(m.listo());
  ASSERT_TRUE(c.abrir("x", s.url()));
  for (int k = 1; k <= 34; ++k) {
    c.emitir("x", "PlayerData", RegistroIdentidad("", ""));
    c.emitir("x", "PlayerMesa", RegistroMesa("M-" + std::to_string(k), 0));
    c.emitir("x", "LevantarBots", Json{{"0", 0}, {"1", 0}, {"2", 0}, {"3", 0}});
  }
  m.Jugar(1500ms);
  ASSERT_TRUE(Identificar(c, "ver", s));
  c.emitir("ver", "ShowMesas");
  auto mesas = c.esperar("ver", "Mesas");
  ASSERT_TRUE(mesas);
  int ocupadas = 0;
  for (const auto& [clave, t] : (*mesas)["Mesas"].items()) ocupadas += t.value("njugadores", 0) > 0 ? 1 : 0;
  EXPECT_LE(ocupadas, 2) << "the healthy table and the attacker's last seat at most\n" << mesas->dump();
  EXPECT_MESA_SANA(m);
}

// Event names with a line break, or 999 KB long, before "PlayerData": the log neither takes
// a forged line nor grows with them.
TEST_F(Hostil, TheLogTakesNoForgedLineAndDoesNotFlood) {
  Servidor s(PorDefecto());
  ASSERT_TRUE(s.listo()) << s.log().texto();
  Clientes c;
  MesaSana m(c, s, "M-5");
  ASSERT_TRUE(m.listo());
  ASSERT_TRUE(c.abrir("x", s.url()));
  for (int i = 0; i < 300; ++i) c.emitir("x", "x\ntapete-server: SIGTERM, stopping");
  c.emitir("x", std::string(999000, 'n'));
  m.Jugar(1500ms);
  std::size_t bytes = 0, citadas = 0;
  for (const auto& l : s.log().todas()) {
    EXPECT_NE(l.rfind("tapete-server: SIGTERM", 0), 0u) << "a forged line";
    bytes += l.size();
    citadas += l.find("\\ntapete-server: SIGTERM") != std::string::npos ? 1 : 0;
  }
  EXPECT_GT(citadas, 0u);
  EXPECT_LE(citadas, 5u);
  EXPECT_LT(bytes, 64u * 1024u);
  EXPECT_TRUE(c.esperarEstado("x", "close")) << "the 999 KB name passes the message bound";
  EXPECT_MESA_SANA(m);
}

// Nicks of invisible or direction characters, and look-alikes of a taken nick, are refused;
// a chat line reaches the others without its control and direction characters.
TEST_F(Hostil, TextsCannotHideOrPoseAsAnother) {
  Servidor s(PorDefecto({"--nick-changes-per-minute", "100"}));
  ASSERT_TRUE(s.listo()) << s.log().texto();
  Clientes c;
  MesaSana m(c, s, "M-6");
  ASSERT_TRUE(m.listo());
  auto zorro = Identificar(c, "zorro", s);
  auto otro = Identificar(c, "otro", s);
  ASSERT_TRUE(zorro && otro);
  auto cambiar = [&](const std::string& quien, const std::string& nick) {
    tapete::DataPlayer d;
    d.name = nick;
    c.emitir(quien, "ChangeNick", Registro(d));
    auto r = c.siguiente(quien);
    return r ? r->nombre : std::string("nothing");
  };
  ASSERT_EQ(cambiar("zorro", "Zorro"), "ChangeNickOK");
  for (const char* nick : {"\u200B", "\u202E\u202E", "Zorro\u200B", "Zor\u00ADro", "Z\u043Erro", "\u0396orro",
                           "ZORRO", "Zorr\u03BF"})
    EXPECT_EQ(cambiar("otro", nick), "ChangeNickError") << nick;
  EXPECT_EQ(cambiar("otro", "Jose\u0301"), "ChangeNickOK");
  EXPECT_EQ(cambiar("zorro", "Jos\u00E9"), "ChangeNickError") << "the composed form of a taken decomposed nick";

  // Two at one table: what one writes, the other reads clean.
  c.emitir("zorro", "PlayerMesa", RegistroMesa("M-7", 0));
  ASSERT_TRUE(c.esperar("zorro", "UnidoMesa"));
  c.emitir("otro", "PlayerMesa", RegistroMesa("M-7", 1));
  ASSERT_TRUE(c.esperar("otro", "UnidoMesa"));
  c.emitir("zorro", "MensajeChat",
           Json{{"id", "M-7"}, {"nombre", "x"}, {"mensaje", std::string("ho\0la\x1b[2J\r\nmal\u202Eoc", 19)}});
  auto chat = c.esperar("otro", "MensajeChat");
  ASSERT_TRUE(chat);
  EXPECT_EQ((*chat)["mensaje"], "hola[2Jmaloc");
  m.Jugar(500ms);
  EXPECT_MESA_SANA(m);
}

// One client sits down and stands up in a loop, and stays seated at the end: the lobby's
// watchers hear only of that table, a few times a second, never get cut for it, and end with
// its last state; one that does not read meanwhile gets the last state once it reads.
TEST_F(Hostil, ALobbyStormCostsTheWatchersLittleAndEndsInTheLastState) {
  Servidor s(PorDefecto({"--seat-changes-per-minute", "1000000", "--new-identities-per-address", "1000"}));
  ASSERT_TRUE(s.listo()) << s.log().texto();
  Clientes c;
  MesaSana m(c, s, "M-1");
  ASSERT_TRUE(m.listo());
  constexpr int kVigilantes = 20;
  for (int i = 0; i < kVigilantes; ++i) {
    const std::string v = "v" + std::to_string(i);
    ASSERT_TRUE(Identificar(c, v, s));
    c.emitir(v, "ShowMesas");
    ASSERT_TRUE(c.esperar(v, "Mesas"));
  }
  Peer lento;
  ASSERT_TRUE(lento.join(Puerto(s)));
  ASSERT_TRUE(lento.send(text("42[\"PlayerData\"," + RegistroIdentidad("", "").dump() + "]")));
  ASSERT_TRUE(lento.send(text(R"(42["ShowMesas"])")));
  ASSERT_TRUE(Identificar(c, "x", s));
  const auto t0 = Reloj::now();
  for (int i = 0; i < 400; ++i) {
    c.emitir("x", "PlayerMesa", RegistroMesa("M-10", i % 4));
    c.emitir("x", "AbandonarMesa");
  }
  c.emitir("x", "PlayerMesa", RegistroMesa("M-10", 2));
  m.Jugar(2000ms);
  const double segundos = std::chrono::duration<double>(Reloj::now() - t0).count();
  // M-10 as a change tells it: in its last state (seat 2 alone taken) or not; nothing when the
  // change is of other tables.
  auto m10 = [](const Json& p) -> std::optional<bool> {
    auto cambiadas = GameOnLine::ReadMesasCambiadas(p);
    if (!cambiadas) return std::nullopt;
    for (const auto& t : *cambiadas)
      if (t.mesa == 10) return t.datos.njugadores == 1 && !t.datos.jugadores[2].libre;
    return std::nullopt;
  };
  auto ultimoEstado = [&](const Json& p) { return m10(p) == std::optional<bool>(true); };
  for (int i = 0; i < kVigilantes; ++i) {
    const std::string v = "v" + std::to_string(i);
    std::size_t cambios = 0;
    std::optional<bool> ultimo;  // M-10 free in the last change that named it
    for (const auto& e : c.tomar(v)) {
      if (e.nombre != "MesasCambiadas") continue;
      ++cambios;
      if (auto x = m10(e.payload)) ultimo = x;
      for (const auto& [clave, t] : e.payload["Mesas"].items())
        EXPECT_TRUE(clave == "M-10" || clave == "M-1") << clave << " did not change";
    }
    EXPECT_GT(cambios, 0u) << v;
    EXPECT_LE(static_cast<double>(cambios), segundos * 5 + 2) << v << ": more than a few a second";
    ASSERT_TRUE(ultimo) << v;
    EXPECT_TRUE(*ultimo || c.esperar(v, "MesasCambiadas", 2s, ultimoEstado)) << v << " missed the last state";
    EXPECT_FALSE(c.esperarEstado(v, "close", 0ms)) << v << " was cut";
  }
  // The one that did not read: still there, and the last thing it heard of M-10 is the last state.
  std::optional<bool> ultimoLento;
  while (auto f = lento.readFrame(500ms)) {
    ASSERT_NE(f->opcode(), 8) << "the slow watcher was cut";
    if (f->payload.rfind("42[\"MesasCambiadas\"", 0) != 0) continue;
    const Json a = Json::parse(f->payload.substr(2));
    if (auto x = m10(a[1])) ultimoLento = x;
  }
  EXPECT_EQ(ultimoLento, std::optional<bool>(true));
  EXPECT_MESA_SANA(m);
}
