/*
 * Keeps watching connections up to date with the table list, sending each one only what changed
 * since its last frame. Cambio marks the list dirty and arms a timer; each Paso recounts if due,
 * then serves a bounded slice of the watchers in rotation. A recount that finds differences opens
 * a new epoch, and tables and watchers both carry the epoch they last reached, so comparing the
 * two tells what a watcher lacks.
 */
#include "Vestibulo.h"

namespace tapete::server {

Vestibulo::Vestibulo(boost::asio::io_context& ioc, sio::Server& socket, std::function<MesaListada(int)> listado,
                     int mesas)
    : ioc_(ioc),
      socket_(socket),
      listado_(std::move(listado)),
      reloj_(ioc),
      vistas_(static_cast<std::size_t>(mesas)),
      version_(static_cast<std::size_t>(mesas), 0),
      sucio_(true) {}  // counted at the first look, once the tables exist

void Vestibulo::Parar() {
  parado_ = true;
  reloj_.cancel();
}

void Vestibulo::Mirar(sio::ConnId id) {
  // The list as it stands now; changes not counted yet come again as changes, harmlessly.
  if (sucio_ && Recontar()) alDia_ = 0;
  if (!completa_) {
    std::vector<MesaListada> todas;
    for (int i = 0; i < static_cast<int>(vistas_.size()); ++i) todas.push_back(listado_(i));
    completa_ = sio::Server::frame("Mesas", JsonMesas(todas));
  }
  socket_.send(id, completa_);
  if (vigilantes_.insert_or_assign(id, epoca_).second) orden_.push_back(id);
}

void Vestibulo::Cambio() {
  if (parado_) return;
  sucio_ = true;
  Armar();
}

void Vestibulo::Armar() {
  if (armado_ || parado_) return;
  armado_ = true;
  reloj_.expires_after(kPaso);
  reloj_.async_wait([this](const boost::system::error_code& ec) {
    armado_ = false;
    // Both checks count: a cancel cannot recall a handler already queued, which then arrives
    // without an error.
    if (!ec && !parado_) Paso();
  });
}

bool Vestibulo::Recontar() {
  sucio_ = false;
  ultimoRecuento_ = std::chrono::steady_clock::now();
  bool alguna = false;
  for (std::size_t i = 0; i < vistas_.size(); ++i) {
    std::string v = sio::dumpJson(JsonMesasCambiadas({{static_cast<int>(i), listado_(static_cast<int>(i))}}));
    if (v == vistas_[i]) continue;
    // One new epoch covers the whole recount, however many tables differ.
    if (!alguna) ++epoca_;
    alguna = true;
    vistas_[i] = std::move(v);
    version_[i] = epoca_;
  }
  if (alguna) {
    // Cached frames run up to the previous epoch, so they are stale now.
    desde_.clear();
    completa_.reset();
  }
  return alguna;
}

const sio::Server::Frame& Vestibulo::Desde(std::uint64_t epoca) {
  auto& f = desde_[epoca];
  if (!f) {
    std::vector<std::pair<int, MesaListada>> cambiadas;
    // With epoca 3, tables at versions 4 and 5 go in and one at 3 stays out. Watchers at the same
    // epoch share the frame.
    for (std::size_t i = 0; i < vistas_.size(); ++i)
      if (version_[i] > epoca) cambiadas.emplace_back(static_cast<int>(i), listado_(static_cast<int>(i)));
    f = sio::Server::frame("MesasCambiadas", JsonMesasCambiadas(cambiadas));
  }
  return f;
}

void Vestibulo::Paso() {
  if (sucio_ && std::chrono::steady_clock::now() - ultimoRecuento_ >= kJuntar && Recontar()) alDia_ = 0;
  std::size_t bytes = 0;
  for (std::size_t visitados = 0;
       visitados < kPorPaso && bytes < kBytesPorPaso && !orden_.empty() && alDia_ < orden_.size(); ++visitados) {
    if (cursor_ >= orden_.size()) cursor_ = 0;
    const sio::ConnId id = orden_[cursor_];
    auto it = vigilantes_.find(id);
    if (it == vigilantes_.end()) {
      // The last id fills the gap and the cursor stays, so that id is visited next.
      orden_[cursor_] = orden_.back();
      orden_.pop_back();
      continue;
    }
    ++cursor_;
    if (it->second >= epoca_) {
      ++alDia_;
      continue;
    }
    // Restarts the count of consecutive up-to-date watchers; the rotation ends only after a full
    // round of them, so a slow reader keeps the timer going.
    alDia_ = 0;
    if (socket_.queuedBytes(id) > kAtraso) continue;  // reading slowly: later, with what is new by then
    const sio::Server::Frame& f = Desde(it->second);
    socket_.send(id, f);
    bytes += f->size();
    it->second = epoca_;
  }
  if (sucio_ || (!orden_.empty() && alDia_ < orden_.size())) Armar();
}

}  // namespace tapete::server
