/*
 * Turns the command line into an Opciones, or into a message for the person who typed it.
 * LeerOpciones looks each name up in a table that pairs a setter with a phrase saying what the
 * value should be; the setter parses, checks the range and writes the field, and a false from it
 * becomes the error text. Entero and Segundos do the number parsing for nearly all numeric
 * options. The first problem ends the reading, and the options are handed over only after the
 * checks that span several of them.
 */
#include "Opciones.h"

#include "MetricasHttp.h"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <map>

namespace tapete::server {
namespace {

// from_chars takes no leading space or plus sign, and the test on p refuses anything left over, so
// "30x" fails instead of reading as 30. An empty text or a number too big for long comes back
// through ec.
std::optional<long> Entero(const std::string& v, long min, long max) {
  long x = 0;
  auto [p, ec] = std::from_chars(v.data(), v.data() + v.size(), x);
  if (ec != std::errc() || p != v.data() + v.size() || x < min || x > max) return std::nullopt;
  return x;
}

// The isfinite test matters because from_chars also reads "nan", and a NaN would pass both range
// comparisons, which are false for it.
std::optional<double> Segundos(const std::string& v, double min, double max) {
  double x = 0;
  auto [p, ec] = std::from_chars(v.data(), v.data() + v.size(), x);
  if (ec != std::errc() || p != v.data() + v.size() || !std::isfinite(x) || x < min || x > max)
    return std::nullopt;
  return x;
}

}  // namespace

// A variable that is set but empty counts as unset. With neither variable the file is relative to
// the working directory.
std::string BaseDatosPorDefecto() {
  if (const char* x = std::getenv("XDG_DATA_HOME"); x && *x) return std::string(x) + "/tapete/server.db";
  if (const char* h = std::getenv("HOME"); h && *h) return std::string(h) + "/.local/share/tapete/server.db";
  return "tapete-server.db";
}

// The ranges and most defaults are typed out here, apart from the table in LeerOpciones and the
// initialisers in Opciones: a change to one has to be made in the others too. The database path
// and the two limits from GameOnLine are filled in from their sources.
std::string Uso() {
  return "usage: tapete-server [options]\n"
         "  --bind ADDR             address to listen on (default 127.0.0.1)\n"
         "  --port N                port, 0 for any free one (default 3000)\n"
         "  --db FILE|postgresql://...\n"
         "                          SQLite file (default " + BaseDatosPorDefecto() + ")\n"
         "                          or a PostgreSQL connection URL shared by several servers\n"
         "  --games-to-win N        games that win a match, 1-99 (default 11)\n"
         "  --bot-delay S           seconds before a server player acts, 0-60 (default 0.8)\n"
         "  --turn-time S           seconds a person whose connection is gone has to bid or play,\n"
         "                          0.1-600 (default 15)\n"
         "  --turn-grace S          seconds a connected person has past its app's 10 s turn bar and\n"
         "                          rematch countdown, for the network, 0-60 (default 2)\n"
         "  --background-time S     seconds an app may stay in the background, 0.1-86400 (default 60)\n"
         "  --max-per-address N     connections from one address, 1-1000000 (default 32)\n"
         "  --max-message BYTES     largest message from a client, 1024-1000000 (default 16384)\n"
         "  --memory-budget MB      bytes held in unfinished frames and unsent queues, all\n"
         "                          connections together, 1-65536 (default 256)\n"
         "  Requests per minute, 1-1000000 each:\n"
         "  --identities-per-minute N       \"PlayerData\" of one connection (default 3)\n"
         "  --new-identities-per-address N  identities made for one address (default 20)\n"
         "  --forged-tokens-per-minute N    tokens that do not verify, one connection (default 2)\n"
         "  --nick-changes-per-minute N     \"ChangeNick\" of one connection (default 6)\n"
         "  --seat-changes-per-minute N     seats taken by one connection (default 12)\n"
         "  --bots-per-minute N             \"LevantarBots\" of one connection (default 3)\n"
         "  --max-private-tables N  private tables at once, 0-100000 (default " +
         std::to_string(GameOnLine::kMaxMesasPrivadas) + ")\n"
         "  --max-spectators N      spectators of one table, 0-1000 (default " +
         std::to_string(GameOnLine::kMaxEspectadores) + ")\n"
         "  --trace FILE            JSON lines of deals, bids, cards, songs, tricks, results\n"
         "  --tls-cert FILE         serve wss://: the certificate chain (PEM), with --tls-key;\n"
         "                          SIGHUP reads both again\n"
         "  --tls-key FILE          the certificate's private key (PEM)\n"
         "  --metrics ADDR:PORT     serve /metrics (Prometheus text) and /healthz there\n"
         "  --bot-level L           how the server's players play: libro or experto (default libro)\n"
         "  --help                  this text\n";
}

// The setters refer to the local o, so the table must not outlive this call. Every early return
// leaves r.opciones empty, so a caller cannot pick up half-read options.
ResultadoOpciones LeerOpciones(const std::vector<std::string>& args) {
  Opciones o;
  using Fijar = std::function<bool(const std::string&)>;
  auto segundos = [](double& campo, double min, double max) -> Fijar {
    // &campo refers to the field of o that was passed in, not to the parameter, so the setter
    // still works after segundos has returned. A refused value leaves the field as it was.
    return [&campo, min, max](const std::string& v) {
      auto x = Segundos(v, min, max);
      if (x) campo = *x;
      return x.has_value();
    };
  };
  auto entero = [](int& campo, long min, long max) -> Fijar {
    return [&campo, min, max](const std::string& v) {
      auto x = Entero(v, min, max);
      if (x) campo = static_cast<int>(*x);
      return x.has_value();
    };
  };
  // The phrase beside each setter ends the sentence built below: "--port 70000" gives --port:
  // "70000" is not a port 0-65535.
  const std::map<std::string, std::pair<Fijar, const char*>> tabla{
      {"--bind", {[&](const std::string& v) { o.bind = v; return !v.empty(); }, "an address"}},
      {"--port",
       {[&](const std::string& v) {
          auto x = Entero(v, 0, 65535);
          if (x) o.port = static_cast<std::uint16_t>(*x);
          return x.has_value();
        },
        "a port 0-65535"}},
      {"--db", {[&](const std::string& v) { o.db = v; return !v.empty(); }, "a file or a postgresql:// URL"}},
      {"--games-to-win",
       {[&](const std::string& v) {
          auto x = Entero(v, 1, 99);
          if (x) o.gamesToWin = static_cast<int>(*x);
          return x.has_value();
        },
        "a whole number 1-99"}},
      {"--bot-delay", {segundos(o.botDelay, 0, 60), "seconds 0-60"}},
      {"--turn-time", {segundos(o.turnTime, 0.1, 600), "seconds 0.1-600"}},
      {"--turn-grace", {segundos(o.turnGrace, 0, 60), "seconds 0-60"}},
      {"--background-time", {segundos(o.backgroundTime, 0.1, 86400), "seconds 0.1-86400"}},
      {"--max-per-address",
       {[&](const std::string& v) {
          auto x = Entero(v, 1, 1000000);
          if (x) o.maxPerAddress = static_cast<int>(*x);
          return x.has_value();
        },
        "a whole number 1-1000000"}},
      {"--max-private-tables", {entero(o.maxPrivateTables, 0, 100000), "a whole number 0-100000"}},
      {"--max-spectators", {entero(o.maxSpectators, 0, 1000), "a whole number 0-1000"}},
      {"--trace", {[&](const std::string& v) { o.trace = v; return !v.empty(); }, "a file"}},
      {"--tls-cert", {[&](const std::string& v) { o.tlsCert = v; return !v.empty(); }, "a PEM file"}},
      {"--tls-key", {[&](const std::string& v) { o.tlsKey = v; return !v.empty(); }, "a PEM file"}},
      {"--max-message", {entero(o.maxMessage, 1024, 1000000), "bytes 1024-1000000"}},
      {"--memory-budget", {entero(o.memoryBudgetMb, 1, 65536), "megabytes 1-65536"}},
      {"--identities-per-minute", {entero(o.identitiesPerMinute, 1, 1000000), "a whole number 1-1000000"}},
      {"--new-identities-per-address", {entero(o.newIdentitiesPerAddress, 1, 1000000), "a whole number 1-1000000"}},
      {"--forged-tokens-per-minute", {entero(o.forgedTokensPerMinute, 1, 1000000), "a whole number 1-1000000"}},
      {"--nick-changes-per-minute", {entero(o.nickChangesPerMinute, 1, 1000000), "a whole number 1-1000000"}},
      {"--seat-changes-per-minute", {entero(o.seatChangesPerMinute, 1, 1000000), "a whole number 1-1000000"}},
      {"--bots-per-minute", {entero(o.botsPerMinute, 1, 1000000), "a whole number 1-1000000"}},
      {"--metrics",
       {[&](const std::string& v) { return LeerDireccion(v, o.metricsAddr, o.metricsPort); },
        "ADDR:PORT (e.g. 127.0.0.1:9100)"}},
      {"--bot-level",
       {[&](const std::string& v) {
          const auto n = NivelDeNombre(v);
          if (n) o.botLevel = *n;
          return n.has_value();
        },
        "libro or experto"}},
  };

  ResultadoOpciones r;
  for (std::size_t i = 0; i < args.size(); ++i) {
    std::string nombre = args[i];
    // Tested before the table is consulted, and it ends the reading there: later arguments are not
    // looked at, while a mistake earlier on the line has already been reported.
    if (nombre == "--help" || nombre == "-h") {
      r.ayuda = true;
      return r;
    }
    std::optional<std::string> valor;
    if (auto eq = nombre.find('='); eq != std::string::npos && nombre.rfind("--", 0) == 0) {
      // Copied out before resize cuts it off. "--bind=" gives an empty value, not a missing one,
      // so it goes to the setter and does not take the next argument.
      valor = nombre.substr(eq + 1);
      nombre.resize(eq);
    }
    auto it = tabla.find(nombre);
    if (it == tabla.end()) {
      r.error = "unknown option " + nombre;
      return r;
    }
    if (!valor) {
      if (i + 1 >= args.size()) {
        r.error = nombre + " needs a value (" + it->second.second + ")";
        return r;
      }
      // The next argument is taken whatever it looks like, even when it starts with "--"; the
      // increment keeps the loop from reading it as an option.
      valor = args[++i];
    }
    if (!it->second.first(*valor)) {
      r.error = nombre + ": \"" + *valor + "\" is not " + it->second.second;
      return r;
    }
  }
  // True when exactly one of the two was given.
  if (o.tlsCert.empty() != o.tlsKey.empty()) {
    r.error = o.tlsCert.empty() ? "--tls-key needs --tls-cert" : "--tls-cert needs --tls-key";
    return r;
  }
  // Filled in last because the default depends on the environment, which the initialisers in
  // Opciones do not read.
  if (o.db.empty()) o.db = BaseDatosPorDefecto();
  r.opciones = o;
  return r;
}

}  // namespace tapete::server
