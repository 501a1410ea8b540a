#pragma once
// The one Socket.IO connection every screen shares, as a behaviour on the node "SocketIO".
// The app creates it before any screen, so its update() comes first in each frame: the
// server events received since the last frame are handed to their handlers there, before any
// screen updates. Screens find it by name:
//   if (auto* s = SocketIO::find(world())) s->client().emit("ShowMesas");
// The connection supervisor (CameraMain) decides when to connect, and when to connect again after
// a loss; the address and the retry policy are this node's configuration.
#include <atomic>
#include <memory>
#include <string>
#include <string_view>

#include "engine/Behaviour.h"
#include "engine/World.h"
#include "platform/Trace.h"
#include "platform/socketio/Client.h"

namespace tapete {

class SocketIO final : public engine::Behaviour {
public:
    static constexpr std::string_view kNodeName = "SocketIO";

    // Until a connection opens, a failed attempt is tried again after 1 s, doubling up to 30 s, so
    // a server that is not up yet is found once it starts; each Connect() starts that over.
    static sio::ClientOptions defaultOptions();

    explicit SocketIO(std::string server, sio::ClientOptions options = defaultOptions());
    ~SocketIO() override;

    // Null when the world has none.
    static SocketIO* find(const engine::World& world);
    // Makes the node under the root and returns its behaviour.
    static SocketIO& install(engine::World& world, std::string server,
                             sio::ClientOptions options = defaultOptions());

    sio::Client& client() { return *client_; }
    const std::string& server() const { return server_; }

    // Starts connecting to the configured server, at start or after a loss; false (logged) when it
    // cannot start (a bad address, or already connecting or open).
    bool Connect();

    // The connection is open: the server's screens can be used.
    bool conectado() const { return client_->connected(); }
    // An attempt to reach the server failed, or the connection was lost, and no connection is open
    // now (the screens say so).
    bool sinServidor() const { return (fallos_->load() || estuvoAbierta_) && !client_->connected(); }

    // Every event sent and received goes to the trace as "send"/"recv" (null: none). A "token"
    // member is written as "***": the trace is a plain file. The trace must outlive this node
    // or be unset first.
    void traceTo(platform::Trace* trace);

    void update() override;
    void onDestroy() override;

private:
    std::string server_;
    // Set by the connection's own thread on a failed attempt; shared so a late report is safe.
    std::shared_ptr<std::atomic<bool>> fallos_ = std::make_shared<std::atomic<bool>>(false);
    bool estuvoAbierta_ = false;  // seen open in some frame (UI thread)
    std::unique_ptr<sio::Client> client_;  // lives until the node is freed, so late calls are safe
};

}  // namespace tapete
