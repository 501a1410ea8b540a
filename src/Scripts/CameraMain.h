#pragma once
// The connection supervisor: a behaviour on the node "CameraMain", created when the app starts,
// before any screen, and never closed. On start it keeps the screen on, loads its own player
// record, binds its handlers to the shared connection (the node "SocketIO"), connects and opens
// the main menu without waiting. It identifies the player on the connection's "open", takes over
// the identity of "SincronizarDatos", tells the server about the app going to the background and
// back, and when the connection is lost closes the working screens and shows the connection-lost
// screen.
//
// Threads: "open" and "close" are reported on the connection's own thread. Their handlers only
// build and send "PlayerData", or mark the loss, unbind and close; the screens are closed by the
// next per-frame step on the UI thread.
//
// A server that cannot be reached at start is tried again by the connection (growing delay) with
// no screen change, so the offline table stays playable; once connected, a loss is final.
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

class CameraMain final : public engine::Behaviour {
public:
    static constexpr std::string_view kNodeName = "CameraMain";
    static constexpr std::string_view kTag = "MainCamera";  // the house-ad panels find it by this

    // The working screens closed when the connection is lost, in this order.
    static constexpr std::array<std::string_view, 8> kPantallasDeTrabajo{
        "CanvasMain(Clone)",         "CanvasNick(Clone)",  "CanvasEstadisticas(Clone)",
        "CanvasRanking(Clone)",      "CanvasJugar(Clone)", "GameController(Clone)",
        "GameBots(Clone)",           "CanvasMesas(Clone)"};

    // Screen templates.
    std::string CanvasReconexion = "CanvasReconexion";  // the connection-lost screen
    std::string CanvasMain = "CanvasMain";              // the main menu, opened on start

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

    bool desconectado() const;
    bool pausado() const { return pausado_; }
    DataPlayer yo() const;  // a copy: the connection's thread may read it too

    struct Enlace;  // what the connection's own thread may touch

private:
    sio::Client* socket() const;  // null when there is no shared connection (any more)
    void unbindAll();

    std::shared_ptr<Enlace> enlace_;
    engine::NodeRef socketNode_;
    bool pausado_ = false;
    engine::Subscription pauseListener_;
};

}  // namespace tapete
