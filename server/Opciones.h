#pragma once
// The command line of tapete-server.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "GameBots/BotExperto.h"
#include "GameOnLine/Privadas.h"

namespace tapete::server {

struct Opciones {
  std::string bind = "127.0.0.1";
  std::uint16_t port = 3000;    // 0: any free port (the log line says which)
  std::string db;               // a file, or postgresql://...; empty: the default file
  int gamesToWin = 11;
  double botDelay = 0.8;        // seconds before a server player acts
  double turnTime = 15;         // seconds a person whose connection is gone has for a bid or a card
  double turnGrace = 2;         // seconds past a connected app's turn bar and rematch countdown
  double backgroundTime = 60;   // seconds in the background before the connection is closed
  std::string trace;            // --trace FILE; empty: none
  int maxPerAddress = 32;       // connections from one address, counted from the accept
  int maxMessage = 16384;       // bytes of one message from a client
  int memoryBudgetMb = 256;     // held by all connections in unfinished frames and unsent queues
  // Requests that cost, per minute (the first two per connection, the next per address).
  int identitiesPerMinute = 3;        // "PlayerData" of one connection
  int newIdentitiesPerAddress = 20;   // identities made for one address
  int forgedTokensPerMinute = 2;      // ids whose token does not verify, one connection
  int nickChangesPerMinute = 6;       // "ChangeNick" of one connection
  int seatChangesPerMinute = 12;      // seats taken by one connection
  int botsPerMinute = 3;              // "LevantarBots" of one connection
  std::string tlsCert;          // --tls-cert FILE (PEM chain) with --tls-key: wss://; both empty: ws://
  std::string tlsKey;           // --tls-key FILE (PEM)
  std::string metricsAddr;      // --metrics ADDR:PORT: /metrics and /healthz; empty: none
  std::uint16_t metricsPort = 0;
  NivelBot botLevel = NivelBot::libro;  // how the server's own players play
  int maxPrivateTables = GameOnLine::kMaxMesasPrivadas;  // private tables at once
  int maxSpectators = GameOnLine::kMaxEspectadores;      // spectators of one table
};

struct ResultadoOpciones {
  std::optional<Opciones> opciones;  // empty on an error or for --help
  std::string error;                 // what was wrong, for the person who typed it
  bool ayuda = false;
};

// "--name value" or "--name=value"; a later repeat wins.
ResultadoOpciones LeerOpciones(const std::vector<std::string>& args);
std::string Uso();
// The default database file: $XDG_DATA_HOME/tapete/server.db (or ~/.local/share/...).
std::string BaseDatosPorDefecto();

}  // namespace tapete::server
