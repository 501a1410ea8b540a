#pragma once
// The game server: connections and the players bound to them, profiles, the lobby, the 35
// tables, chat, rankings and background timeouts.
//
// Everything runs on the one thread of the io_context the server is given: the Socket.IO
// side hands it every event in order, the tables' timers fire on it, and the store is called
// from it synchronously, so each change is committed before its answer goes out.

#include <array>
#include <chrono>
#include <memory>
#include <string>
#include <unordered_map>

#include <boost/asio/io_context.hpp>
#include <boost/asio/steady_timer.hpp>

#include "Cargas.h"
#include "GameOnLine/Privadas.h"
#include "Limite.h"
#include "Metricas.h"
#include "MesaServidor.h"
#include "Opciones.h"
#include "PlayerStore.h"
#include "Temporada.h"
#include "Vestibulo.h"
#include "platform/LocalTime.h"
#include "platform/LogGuard.h"
#include "platform/Trace.h"
#include "platform/socketio/Server.h"

namespace tapete::server {

inline constexpr int kNumeroMesas = 35;
inline constexpr int kMaxNick = 16;

class Servidor final : public SalidaMesa {
 public:
  Servidor(boost::asio::io_context& ioc, sio::Server& socket, PlayerStore& store,
           const Opciones& opciones, const platform::Clock& reloj, platform::Trace* trace);
  ~Servidor();

  // Binds the handlers and starts the month check.
  void Arrancar();
  // Stops every timer; no event is handled afterwards.
  void Parar();
  // Where the server and its tables count (before Arrancar).
  void MedirEn(Metricas& m);
  // The gauges of what it holds now: connections, identities bound, tables by state.
  void Publicar(Metricas& m) const;

  // --- SalidaMesa
  void EnviarA(const std::string& jugador, std::string_view evento, const Json& payload) override;
  void EnviarTrama(const std::string& jugador, const sio::Server::Frame& trama) override;
  void MesaCambiada() override;
  void PuntosDePartida(const std::string& jugador, int puntos) override;
  void AsientoLiberado(const std::string& jugador) override;
  void MesaVacia(const std::string& clave) override;

 private:
  // What one connection may ask for per minute (Opciones).
  struct Cupos {
    explicit Cupos(const Opciones& o);
    Limite identidades, forjados, nicks, asientos, bots;
  };
  struct Conexion {
    explicit Conexion(const Opciones& o) : cupos(o) {}
    std::string jugador;  // empty until "PlayerData" binds one
    std::string direccion;
    std::unique_ptr<boost::asio::steady_timer> segundoPlano;
    Cupos cupos;
    // Wrong private-table codes: a full window refuses every code until it empties.
    Limite codigos{GameOnLine::kIntentosCodigo, GameOnLine::kVentanaIntentos};
  };
  struct Jugador {
    StoredPlayer datos;
    sio::ConnId conexion = 0;            // 0: none
    MesaServidor* mesa = nullptr;        // the table seated at
    MesaServidor* espectador = nullptr;  // the table watched (never a private one)
    Limite chat = LimiteChat();
  };
  // A table of its own, found by its code; it goes when its last person does.
  struct Privada {
    std::string codigo;
    std::string creador;
    std::unique_ptr<MesaServidor> mesa;
  };

  void AlConectar(sio::ConnId id);
  void AlEvento(sio::ConnId id, const sio::Event& e);
  void AlDesconectar(sio::ConnId id);

  void PlayerData(sio::ConnId id, Conexion& c, const Json& p);
  void Vincular(sio::ConnId id, Conexion& c, StoredPlayer datos, const std::string& token);
  void ChangeNick(Jugador& j, const Json& p);
  void ChangeAvatar(Jugador& j, const Json& p);
  void ChangeVoz(Jugador& j, const Json& p);
  void PlayerMesa(Conexion& c, Jugador& j, const Json& p);
  // The join of "PlayerMesa" and "UnirseMesaPrivada" once the table is known.
  void Sentarse(Conexion& c, Jugador& j, MesaServidor& mesa, int asiento, std::string_view evento);
  void Rechazar(const Jugador& j, std::string_view evento, GameOnLine::Negativa n, const std::string& porque);
  void CrearMesaPrivada(Jugador& j);
  void UnirseMesaPrivada(Conexion& c, Jugador& j, const Json& p);
  void MirarMesa(Conexion& c, Jugador& j, const Json& p);
  void DejarDeMirar(Jugador& j);
  // The private tables `creador` made that nobody sits at go.
  void BorrarPrivadasVacias(const std::string& creador);
  MesaServidor* MesaPublica(std::string_view clave) const;
  void Chat(Jugador& j, const Json& p);
  void EntrarSegundoPlano(sio::ConnId id, Conexion& c);
  void Rankings(Jugador& j, std::string_view evento);

  void ComprobarMes();
  // Forgets a player that has neither a connection nor a seat.
  void Olvidar(const std::string& jugador);
  // False, with a line in the log (once a period), when `limite` is spent.
  bool Cabe(Limite& limite, std::string_view que, const std::string& quien);

  boost::asio::io_context& ioc_;
  sio::Server& socket_;
  PlayerStore& store_;
  Opciones opciones_;
  Temporada temporada_;
  boost::asio::steady_timer relojMes_;
  std::unordered_map<sio::ConnId, Conexion> conexiones_;
  std::unordered_map<std::string, Jugador> jugadores_;
  std::unordered_map<std::string, Limite> identidadesPorDireccion_;
  platform::RepeatedLine avisos_;  // refusals a client can repeat at will
  std::array<std::unique_ptr<MesaServidor>, kNumeroMesas> mesas_;
  Vestibulo vestibulo_;
  ConfigMesa configMesa_;
  platform::Trace* trace_;
  std::unordered_map<std::string, Privada> privadas_;  // by key, "P-1"
  std::unordered_map<std::string, std::string> porCodigo_;  // code -> key
  std::uint64_t privadasCreadas_ = 0;
  bool parado_ = false;
  Metricas* metricas_ = nullptr;
};

}  // namespace tapete::server
