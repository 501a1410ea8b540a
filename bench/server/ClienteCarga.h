#pragma once
// Many Socket.IO connections from one process, all on one io_context: the load generator's
// own client (the app's Client has a thread per connection). WebSocket only, default
// namespace, answers the server's pings.

#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/websocket.hpp>

#include "platform/socketio/Packet.h"

namespace tapete::carga {

using sio::Json;

class ConexionCarga : public std::enable_shared_from_this<ConexionCarga> {
 public:
  using AlEvento = std::function<void(std::string_view nombre, const Json& payload)>;

  ConexionCarga(boost::asio::io_context& ioc, boost::asio::ip::tcp::endpoint destino);

  // Connects; `listo` runs once with true after the Socket.IO CONNECT answer, or false.
  void Abrir(std::function<void(bool)> listo);
  void Emitir(std::string_view nombre);
  void Emitir(std::string_view nombre, const Json& payload);
  void Cerrar();
  bool Abierta() const { return abierta_; }

  AlEvento alEvento;
  std::function<void()> alCerrar;  // the connection was lost or closed

 private:
  void Leer();
  void Trama(std::string_view t);
  void Enviar(std::string trama);
  void Escribir();
  void Fin();

  boost::asio::ip::tcp::endpoint destino_;
  boost::beast::websocket::stream<boost::beast::tcp_stream> ws_;
  boost::beast::flat_buffer buf_;
  std::deque<std::string> cola_;
  bool escribiendo_ = false;
  bool abierta_ = false;
  bool fin_ = false;
  std::function<void(bool)> listo_;
};

}  // namespace tapete::carga
