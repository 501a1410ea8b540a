// tapete-server: the game server. See README.md for the options.
#include <sodium.h>
#include <sys/resource.h>

#include <cstdio>
#include <filesystem>
#include <functional>
#include <iostream>

#include <boost/asio/io_context.hpp>
#include <boost/asio/signal_set.hpp>
#include <boost/asio/steady_timer.hpp>

#include "AlmacenMedido.h"
#include "MetricasHttp.h"
#include "Opciones.h"
#include "PlayerStore.h"
#include "Servidor.h"
#include "platform/Log.h"
#include "platform/socketio/ServerTls.h"

using namespace tapete;

// Reads the options, opens the store, then builds the socket server, the game server and the
// metrics around one io_context and runs it on this thread until SIGINT or SIGTERM. Help and a
// normal stop exit with 0, refused options with 2, a failed start with 1. The handlers capture
// main's locals by reference, which holds because ioc.run() has returned before those locals go.
// Declaration order matters too: the store and the trace come before the objects that point at
// them, so they are destroyed after them.
int main(int argc, char** argv) {
  const server::ResultadoOpciones r = server::LeerOpciones(std::vector<std::string>(argv + 1, argv + argc));
  if (r.ayuda) {
    std::cout << server::Uso();
    return 0;
  }
  if (!r.opciones) {
    std::cerr << "tapete-server: " << r.error << "\n" << server::Uso();
    return 2;
  }
  const server::Opciones& o = *r.opciones;
  if (sodium_init() < 0) {
    std::cerr << "tapete-server: libsodium could not start\n";
    return 1;
  }

  if (o.db.rfind("postgres", 0) != 0 && o.db != ":memory:") {
    // A first run: the folder of the default file may not exist yet.
    std::error_code ec;
    // "data/tapete.db" gives "data"; a bare "tapete.db" gives an empty parent and nothing to
    // create. The error code keeps a filesystem failure from throwing, and OpenStore's result
    // decides whether the start goes on.
    const auto carpeta = std::filesystem::path(o.db).parent_path();
    if (!carpeta.empty()) std::filesystem::create_directories(carpeta, ec);
  }
  auto abierto = server::OpenStore(o.db);
  if (auto* error = std::get_if<std::string>(&abierto)) {
    std::cerr << "tapete-server: " << *error << "\n";
    return 1;
  }
  auto store = std::move(std::get<std::unique_ptr<server::PlayerStore>>(abierto));

  std::unique_ptr<platform::Trace> trace;
  if (!o.trace.empty()) {
    std::string error;
    trace = platform::Trace::open(o.trace, &error);
    if (!trace) {
      std::cerr << "tapete-server: " << error << "\n";
      return 1;
    }
  }

  // Every connection is a descriptor: as many as the system lets this process have.
  if (rlimit lim{}; getrlimit(RLIMIT_NOFILE, &lim) == 0 && lim.rlim_cur < lim.rlim_max) {
    // A process may raise its soft limit up to the hard one without privileges, for example from
    // 1024 to 4096. Failing here costs capacity only, so the start continues.
    lim.rlim_cur = lim.rlim_max;
    if (setrlimit(RLIMIT_NOFILE, &lim) != 0) platform::logLine("tapete-server: the descriptor limit stays as it was");
  }
  if (rlimit lim{}; getrlimit(RLIMIT_NOFILE, &lim) == 0)
    platform::logLine("tapete-server: up to " + std::to_string(lim.rlim_cur) + " descriptors");

  boost::asio::io_context ioc(1);
  sio::ServerOptions so;
  so.bind = o.bind;
  so.port = o.port;
  if (!o.tlsCert.empty()) {
    std::string error;
    so.tls = sio::TlsContext::load(o.tlsCert, o.tlsKey, &error);
    if (!so.tls) {
      std::cerr << "tapete-server: " << error << "\n";
      return 1;
    }
  }
  so.maxPayload = static_cast<std::size_t>(o.maxMessage);
  so.maxPerAddress = static_cast<std::size_t>(o.maxPerAddress);
  // Mebibytes to bytes. The cast comes before the shift so it is done in size_t: 4096 becomes
  // 4294967296, which a 32-bit int cannot hold.
  so.maxHeldBytes = static_cast<std::size_t>(o.memoryBudgetMb) << 20;
  sio::Server socket(ioc, so);
  platform::SystemClock reloj;
  // Counted whether or not --metrics shows them: a few atomic adds.
  server::Metricas metricas;
  // The game server reaches the store through this wrapper; the metrics port below is given the
  // store itself.
  server::AlmacenMedido medido(*store, metricas);
  server::Servidor servidor(ioc, socket, medido, o, reloj, trace.get());
  servidor.MedirEn(metricas);
  socket.onTurn([&](std::chrono::nanoseconds d) { metricas.vuelta.Observar(std::chrono::duration<double>(d).count()); });
  std::unique_ptr<server::PuertoMetricas> puertoMetricas;
  if (!o.metricsAddr.empty()) {
    puertoMetricas = std::make_unique<server::PuertoMetricas>(metricas, *store);
    std::string error;
    if (!puertoMetricas->Abrir(o.metricsAddr, o.metricsPort, &error)) {
      std::cerr << "tapete-server: " << error << "\n";
      return 1;
    }
  }
  // The heartbeat: the gauges of what the game thread holds, and the proof it turns.
  boost::asio::steady_timer latido(ioc);
  // A std::function, so that the timer's handler can call it by name and arm the next beat. A
  // cancelled wait arrives with an error code and ends the chain.
  std::function<void()> latir = [&] {
    servidor.Publicar(metricas);
    const auto& c = socket.counters();
    // The socket's counts overwrite the metrics at each beat instead of being added to them.
    // Relaxed order is enough because no other data is published through these values.
    metricas.mensajesEntrada.store(c.messagesIn, std::memory_order_relaxed);
    metricas.mensajesSalida.store(c.messagesOut, std::memory_order_relaxed);
    metricas.bytesEntrada.store(c.bytesIn, std::memory_order_relaxed);
    metricas.bytesSalida.store(c.bytesOut, std::memory_order_relaxed);
    if (puertoMetricas) puertoMetricas->Latido();
    latido.expires_after(server::kLatido);
    latido.async_wait([&](const boost::system::error_code& ec) {
      if (!ec) latir();
    });
  };
  if (!socket.start()) {
    std::cerr << "tapete-server: cannot listen on " << o.bind << ":" << o.port << "\n";
    return 1;
  }
  servidor.Arrancar();
  platform::logLine("tapete-server listening on " + o.bind + ":" + std::to_string(socket.port()));
  if (so.tls) platform::logLine("tapete-server: wss:// with the certificate " + o.tlsCert);
  if (puertoMetricas)
    platform::logLine("tapete-server: metrics on http://" + o.metricsAddr + ":" +
                      std::to_string(puertoMetricas->Puerto()) + "/metrics");
  latir();

  // SIGHUP: the certificate and key again (a renewal), for the connections made from now on.
  boost::asio::signal_set recargar(ioc, SIGHUP);
  std::function<void()> esperarRecarga = [&] {
    // One async_wait serves one signal, so the handler must arm itself again, also after a failed
    // reload.
    recargar.async_wait([&](const boost::system::error_code& ec, int) {
      if (ec) return;
      if (!so.tls) {
        platform::logLine("tapete-server: SIGHUP, nothing to reload (no --tls-cert)");
      } else {
        std::string error;
        // The new pair is loaded completely before setTls, so a bad file leaves the running
        // certificate alone.
        if (auto nuevo = sio::TlsContext::load(o.tlsCert, o.tlsKey, &error)) {
          socket.setTls(std::move(nuevo));
          platform::logLine("tapete-server: SIGHUP, certificate reloaded from " + o.tlsCert);
        } else {
          platform::logLine("tapete-server: SIGHUP, keeping the certificate in use: " + error);
        }
      }
      esperarRecarga();
    });
  };
  esperarRecarga();

  boost::asio::signal_set senales(ioc, SIGINT, SIGTERM);
  senales.async_wait([&](const boost::system::error_code& ec, int sig) {
    if (ec) return;
    // The store is written on this thread only, so no write is half done here.
    platform::logLine(std::string("tapete-server: ") + (sig == SIGINT ? "SIGINT" : "SIGTERM") + ", stopping");
    servidor.Parar();
    recargar.cancel();
    latido.cancel();
    socket.stop();
    // run() returns without waiting for queued handlers, so the shutdown work has to be done above
    // and not left to the cancelled waits.
    ioc.stop();
  });
  ioc.run();
  platform::logLine("tapete-server stopped");
  return 0;
}
