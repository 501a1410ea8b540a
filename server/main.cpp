// tapete-server: the game server. See README.md for the options.
#include <sodium.h>

#include <cstdio>
#include <filesystem>
#include <iostream>

#include <boost/asio/io_context.hpp>
#include <boost/asio/signal_set.hpp>

#include "Opciones.h"
#include "PlayerStore.h"
#include "Servidor.h"
#include "platform/Log.h"

using namespace tapete;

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
  // Refers into r, which lives until main returns.
  const server::Opciones& o = *r.opciones;
  // sodium_init gives 1 when the library was already initialised, so only a negative result is a
  // failure.
  if (sodium_init() < 0) {
    std::cerr << "tapete-server: libsodium could not start\n";
    return 1;
  }

  if (o.db.rfind("postgres", 0) != 0 && o.db != ":memory:") {
    // A first run: the folder of the default file may not exist yet.
    std::error_code ec;
    const auto carpeta = std::filesystem::path(o.db).parent_path();
    // A bare file name has an empty parent and needs no folder. With ec given, a folder that
    // cannot be made does not throw; the start goes on to OpenStore.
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

  boost::asio::io_context ioc(1);
  sio::ServerOptions so;
  so.bind = o.bind;
  so.port = o.port;
  sio::Server socket(ioc, so);
  platform::SystemClock reloj;
  // Declared after the store, io_context, socket and clock, so it is destroyed before them and the
  // references it is given stay good for its whole life.
  server::Servidor servidor(ioc, socket, *store, o, reloj, trace.get());
  if (!socket.start()) {
    std::cerr << "tapete-server: cannot listen on " << o.bind << ":" << o.port << "\n";
    return 1;
  }
  // Handlers queued on ioc run only inside ioc.run() below, so they are all bound before the first
  // event is handled.
  servidor.Arrancar();
  platform::logLine("tapete-server listening on " + o.bind + ":" + std::to_string(socket.port()));

  boost::asio::signal_set senales(ioc, SIGINT, SIGTERM);
  senales.async_wait([&](const boost::system::error_code& ec, int sig) {
    // An error here means the wait was cancelled, not that a signal came.
    if (ec) return;
    // The store is written on this thread only, so no write is half done here.
    platform::logLine(std::string("tapete-server: ") + (sig == SIGINT ? "SIGINT" : "SIGTERM") + ", stopping");
    // The game server stops first, so whatever events closing the socket raises are no longer
    // handled.
    servidor.Parar();
    socket.stop();
    ioc.stop();
  });
  // Blocks here, running all the server's work on this thread, until the signal handler calls
  // ioc.stop().
  ioc.run();
  platform::logLine("tapete-server stopped");
  return 0;
}
