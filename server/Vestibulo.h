#pragma once
// The lobby's watchers: the connections that asked for the table list ("ShowMesas") and have
// not sat down. Each gets the whole list when it asks, then only the tables that changed
// ("MesasCambiadas"), so a lobby costs what changed and not the watchers times the tables.
//
// Changes are gathered for kJuntar before they count; a pacing timer then visits at most
// kPorPaso watchers, and queues at most kBytesPorPaso, every kPaso, so the lobby never holds
// the game thread long (with every table changing, many watchers hear less often), and a
// watcher hears of changes a few times a second at most. A watcher whose connection still
// has more than kAtraso bytes unsent is passed over: it misses the states in between and
// gets the changes up to the last one once it reads again, and the lobby alone never fills
// its send queue.

#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <unordered_map>
#include <vector>

#include <boost/asio/io_context.hpp>
#include <boost/asio/steady_timer.hpp>

#include "Cargas.h"
#include "platform/socketio/Server.h"

namespace tapete::server {

class Vestibulo {
 public:
  static constexpr std::chrono::milliseconds kJuntar{250};
  static constexpr std::chrono::milliseconds kPaso{10};
  static constexpr std::size_t kPorPaso = 400;
  static constexpr std::size_t kBytesPorPaso = 128 * 1024;  // what one step may queue in all
  static constexpr std::size_t kAtraso = 16 * 1024;

  // `listado(i)` is table i (0-34) as it stands.
  Vestibulo(boost::asio::io_context& ioc, sio::Server& socket, std::function<MesaListada(int)> listado, int mesas);

  // "ShowMesas": the whole list now, the changes from then on.
  void Mirar(sio::ConnId id);
  // The connection sat down or is gone.
  void Dejar(sio::ConnId id) { vigilantes_.erase(id); }
  // Some table changed.
  void Cambio();
  void Parar();

  std::size_t Vigilantes() const { return vigilantes_.size(); }

 private:
  void Armar();
  void Paso();
  // Folds the tables' changes into a new epoch; true when one began.
  bool Recontar();
  const sio::Server::Frame& Desde(std::uint64_t epoca);

  boost::asio::io_context& ioc_;
  sio::Server& socket_;
  std::function<MesaListada(int)> listado_;
  boost::asio::steady_timer reloj_;
  std::vector<std::string> vistas_;     // each table's entry as last counted
  std::vector<std::uint64_t> version_;  // the epoch each table last changed in
  bool sucio_;  // a change not counted yet
  bool armado_ = false, parado_ = false;
  std::chrono::steady_clock::time_point ultimoRecuento_{};
  std::uint64_t epoca_ = 0;
  std::map<std::uint64_t, sio::Server::Frame> desde_;  // this epoch's changes since an older one
  sio::Server::Frame completa_;                          // this epoch's whole list

  std::unordered_map<sio::ConnId, std::uint64_t> vigilantes_;  // the epoch each has seen
  std::vector<sio::ConnId> orden_;  // the visiting order; ids no longer watching are swept out
  std::size_t cursor_ = 0;
  std::size_t alDia_ = 0;  // watchers found up to date in a row
};

}  // namespace tapete::server
