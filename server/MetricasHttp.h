#pragma once
// /metrics and /healthz for the host (--metrics ADDR:PORT), on a thread and a port of their
// own: a game loop that stalls, or a store that stops answering, still gets an answer, 503
// and what is wrong.
//
// /healthz is 200 while the game loop beats (Latido, from the game thread, at least every
// kLatidoMaximo) and a probe of the store (a read, once a second, on a thread of its own)
// answered within kSondaMaxima.
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>

#include "Metricas.h"
#include "PlayerStore.h"

namespace tapete::server {

inline constexpr std::chrono::milliseconds kLatido{250};
inline constexpr std::chrono::milliseconds kLatidoMaximo{2000};
inline constexpr std::chrono::milliseconds kSondaCada{1000};
inline constexpr std::chrono::milliseconds kSondaMaxima{2000};

// "ADDR:PORT" ("127.0.0.1:9100", "[::1]:9100", port 0 for a free one).
bool LeerDireccion(const std::string& texto, std::string& addr, std::uint16_t& port);

class PuertoMetricas {
 public:
  PuertoMetricas(const Metricas& m, PlayerStore& sonda);
  ~PuertoMetricas();
  PuertoMetricas(const PuertoMetricas&) = delete;
  PuertoMetricas& operator=(const PuertoMetricas&) = delete;

  // Listens and starts both threads. False, and why, when the address cannot be used.
  bool Abrir(const std::string& addr, std::uint16_t port, std::string* why);
  std::uint16_t Puerto() const { return puerto_; }
  // The game loop turned (its thread).
  void Latido();

  // "" when healthy, else what is wrong (any thread).
  std::string Salud() const;

 private:
  void Aceptar();
  void Sondear();

  const Metricas& m_;
  PlayerStore& sonda_;
  boost::asio::io_context ioc_{1};
  boost::asio::ip::tcp::acceptor acceptor_{ioc_};
  std::uint16_t puerto_ = 0;
  std::thread http_, hiloSonda_;
  std::atomic<std::int64_t> latido_;         // steady ns of the last beat
  std::atomic<bool> almacenOk_{false};       // the last probe answered
  std::atomic<std::int64_t> sondaDesde_{0};  // steady ns a probe in flight started; 0: none
  std::mutex mu_;
  std::condition_variable cv_;
  bool parar_ = false;
};

}  // namespace tapete::server
