#pragma once
// The connection supervisor: a behaviour on the node "CameraMain", created when the app starts,
// before any screen, and never closed. On start it keeps the screen on, loads its own player
// record, binds its handlers to the shared connection (the node "SocketIO"), connects and opens
// the main menu without waiting. It identifies the player on the connection's "open", takes over
// the identity of "SincronizarDatos", tells the server about the app going to the background and
// back, and looks after a lost connection.
//
// A lost connection at the online table closes the working screens and shows the connection-lost
// screen, whose Reintentar connects again and reopens the online table on the stored seat (the
// server gives it back with the game if it still holds it). Anywhere else (the menus, the lobby, a
// match against the computer) nothing closes: the connection is tried again in the background, as
// at start (1 s, doubling to 30 s), and the screens show "Sin conexión" meanwhile. A loss in the
// background ("DesconectarEnSegundoPlano") is tried again when the app comes back.
//
// While the online table is connected its rejoin time is kept fresh, so a closed or killed app is
// offered its seat counting from about when the connection went, not from the last deal.
//
// Threads: "open" and "close" are reported on the connection's own thread. Their handlers only
// build and send "PlayerData", or mark the loss and close; the screens are changed by the next
// per-frame step on the UI thread.
#include <array>
#include <memory>
#include <string>
#include <string_view>

#include "CanvasMain/DataPlayer.h"
#include "engine/Behaviour.h"
#include "engine/Node.h"
#include "engine/Signal.h"
#include "engine/World.h"
#include "platform/socketio/Client.h"

namespace tapete {

class SocketIO;

class CameraMain final : public engine::Behaviour {
public:
    static constexpr std::string_view kNodeName = "CameraMain";
    static constexpr std::string_view kTag = "MainCamera";  // the house-ad panels find it by this

    // The working screens closed when the connection is lost, in this order.
    static constexpr std::array<std::string_view, 8> kPantallasDeTrabajo{
        "CanvasMain(Clone)",         "CanvasNick(Clone)",  "CanvasEstadisticas(Clone)",
        "CanvasRanking(Clone)",      "CanvasJugar(Clone)", "GameController(Clone)",
        "GameBots(Clone)",           "CanvasMesas(Clone)"};

    // The online table's screen, whose loss shows the connection-lost screen.
    static constexpr std::string_view kMesaOnline = "GameController(Clone)";
    // Real seconds between two refreshes of the rejoin time while the online table is connected.
    static constexpr double kRenovarHoraConexion = 5.0;

    // Screen templates.
    std::string CanvasReconexion = "CanvasReconexion";  // the connection-lost screen
    std::string CanvasMain = "CanvasMain";              // the main menu, opened on start
    std::string GameController = "GameController";      // the online table, reopened by Reintentar

    CameraMain();
    ~CameraMain() override;

    // Makes the node under the root and returns its behaviour.
    static CameraMain& install(engine::World& world);
    static CameraMain* find(const engine::World& world);

    void start() override;
    void update() override;
    void onDestroy() override;

    // Connection reports and server events.
    void HandleOpen();
    void HandleSincronizarDatos(const sio::Json& payload);
    void HandleClose();

    // The app lost (true) or regained (false) the foreground; also called by the ads.
    void CambiarSegundoPlano(bool pause);

    // The connection-lost screen's Reintentar: connect again; once open, the online table opens
    // on the stored seat (the main menu when none is stored) and the lost screen closes.
    void Reintentar();
    bool reintentando() const { return reintentando_; }

    bool desconectado() const;
    bool pausado() const { return pausado_; }
    DataPlayer yo() const;  // a copy: the connection's thread may read it too

    struct Enlace;  // what the connection's own thread may touch

private:
    sio::Client* socket() const;  // null when there is no shared connection (any more)
    SocketIO* conexion() const;
    void unbindAll();
    void Perdida();
    void VolverALaMesa();
    bool MesaOnlineAbierta() const;

    std::shared_ptr<Enlace> enlace_;
    engine::NodeRef socketNode_;
    bool pausado_ = false;
    bool reconectar_ = false;    // lost away from the online table: connect again when in the foreground
    bool reintentando_ = false;  // Reintentar pressed: reopen the table once connected
    double renovada_ = 0.0;      // real time of the last refresh of the rejoin time
    engine::Subscription pauseListener_;
};

}  // namespace tapete
