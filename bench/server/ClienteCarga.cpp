/*
 * Takes one connection from TCP connect through the WebSocket handshake and the Socket.IO opening,
 * then hands incoming events to alEvento. Abrir leads into a read loop in which Leer passes each
 * frame to Trama, while replies and emitted events share the queue that Enviar fills and Escribir
 * empties. Every asynchronous handler holds a shared_ptr to the object, so one must already own it
 * when Abrir is called. There are no locks: calls have to come from the thread that runs the
 * io_context.
 */
#include "ClienteCarga.h"

namespace tapete::carga {

namespace beast = boost::beast;
namespace websocket = beast::websocket;

ConexionCarga::ConexionCarga(boost::asio::io_context& ioc, boost::asio::ip::tcp::endpoint destino)
    : destino_(destino), ws_(ioc) {}

void ConexionCarga::Abrir(std::function<void(bool)> listo) {
  listo_ = std::move(listo);
  auto self = shared_from_this();
  beast::get_lowest_layer(ws_).expires_after(std::chrono::seconds(30));
  beast::get_lowest_layer(ws_).async_connect(destino_, [self](beast::error_code ec) {
    if (ec) return self->Fin();
    // The WebSocket stream keeps its own timeouts from here on; the 30 s TCP timer, left running,
    // would cut the connection later.
    beast::get_lowest_layer(self->ws_).expires_never();
    self->ws_.set_option(websocket::stream_base::timeout::suggested(beast::role_type::client));
    self->ws_.async_handshake("127.0.0.1", "/socket.io/?EIO=4&transport=websocket", [self](beast::error_code ec) {
      if (ec) return self->Fin();
      self->ws_.text(true);
      self->Leer();
    });
  });
}

void ConexionCarga::Leer() {
  auto self = shared_from_this();
  ws_.async_read(buf_, [self](beast::error_code ec, std::size_t) {
    // A frame read just before Cerrar() must not reach a listener that is gone.
    if (ec || self->fin_) return self->Fin();
    const auto d = self->buf_.data();
    const std::string t(static_cast<const char*>(d.data()), d.size());
    self->buf_.consume(d.size());
    self->Trama(t);
    if (!self->fin_) self->Leer();
  });
}

void ConexionCarga::Trama(std::string_view t) {
  auto p = sio::decodeEio(t);
  if (!p) return;
  switch (p->type) {
    case sio::EioType::Open: Enviar(sio::encodeConnectFrame()); break;
    case sio::EioType::Ping: Enviar(sio::encodeEio(sio::EioType::Pong)); break;
    case sio::EioType::Message: {
      auto s = sio::decodeSio(p->data);
      if (!s) return;
      if (s->type == sio::SioType::Connect) {
        abierta_ = true;
        // Emptied before the call, so Fin() cannot report false afterwards.
        if (listo_) std::exchange(listo_, nullptr)(true);
      } else if (s->type == sio::SioType::Event) {
        auto e = sio::eventFromPacket(std::move(*s));
        if (e && alEvento) alEvento(e->name, e->payload);
      } else if (s->type == sio::SioType::Disconnect) {
        Cerrar();
      }
      break;
    }
    default: break;
  }
}

void ConexionCarga::Emitir(std::string_view nombre) { Enviar(sio::encodeEventFrame(nombre)); }
void ConexionCarga::Emitir(std::string_view nombre, const Json& payload) {
  Enviar(sio::encodeEventFrame(nombre, payload));
}

void ConexionCarga::Enviar(std::string trama) {
  if (fin_) return;
  cola_.push_back(std::move(trama));
  if (!escribiendo_) Escribir();
}

void ConexionCarga::Escribir() {
  escribiendo_ = true;
  auto self = shared_from_this();
  // The buffer only points into the front string, which therefore stays queued until the write
  // ends. Beast allows one write at a time.
  ws_.async_write(boost::asio::buffer(cola_.front()), [self](beast::error_code ec, std::size_t) {
    self->cola_.pop_front();
    if (ec) return self->Fin();
    if (self->cola_.empty()) {
      self->escribiendo_ = false;
      return;
    }
    self->Escribir();
  });
}

void ConexionCarga::Cerrar() {
  if (fin_) return;
  beast::error_code ec;
  // Pending reads and writes end with an error; their handlers then find fin_ set.
  beast::get_lowest_layer(ws_).socket().close(ec);
  Fin();
}

void ConexionCarga::Fin() {
  if (fin_) return;
  fin_ = true;
  abierta_ = false;
  if (listo_) std::exchange(listo_, nullptr)(false);
  if (alCerrar) alCerrar();
}

}  // namespace tapete::carga
