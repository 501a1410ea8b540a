/*
 * Owns the client connection and passes its events to the screens once a frame. Connect() starts
 * an attempt, update() notes whether the connection is open and then polls, and onDestroy() closes
 * it. The failure flag is written from the client's thread, the rest on the thread that updates
 * the world.
 */
#include "Scripts/SocketIO.h"

#include <chrono>
#include <utility>

#include "engine/Node.h"

namespace tapete {

namespace {

nlohmann::json withoutSecrets(const sio::Json& payload) {
    nlohmann::json j(payload);
    if (j.is_object()) {
        auto it = j.find("token");
        // Works on a copy, so the payload itself keeps its token; an empty one stays empty in the
        // trace.
        if (it != j.end() && it->is_string() && !it->get_ref<const std::string&>().empty()) *it = "***";
    }
    return j;
}

}  // namespace

sio::ClientOptions SocketIO::defaultOptions() {
    sio::ClientOptions o;
    o.retryFirst = std::chrono::milliseconds(1000);
    o.retryMax = std::chrono::milliseconds(30000);
    return o;
}

SocketIO::SocketIO(std::string server, sio::ClientOptions options)
    : server_(std::move(server)), client_(std::make_unique<sio::Client>(options)) {
    // The listener captures the shared flag and not this, so it reaches no member of the
    // behaviour.
    client_->onConnectFailed([f = fallos_](const std::string&) { f->store(true); });
}

// Joins the client's I/O thread: no report runs after this.
SocketIO::~SocketIO() = default;

SocketIO* SocketIO::find(const engine::World& world) {
    engine::Node* n = world.find(kNodeName);
    return n ? n->getBehaviour<SocketIO>() : nullptr;
}

SocketIO& SocketIO::install(engine::World& world, std::string server, sio::ClientOptions options) {
    engine::Node& n = world.createNode(std::string(kNodeName));
    return n.addBehaviour<SocketIO>(std::move(server), options);
}

bool SocketIO::Connect() { return client_->connect(server_); }

void SocketIO::traceTo(platform::Trace* trace) {
    if (!trace) return client_->setTrace({});
    client_->setTrace([trace](bool sent, const std::string& name, const sio::Json& payload) {
        if (sent) trace->send(name, withoutSecrets(payload));
        else trace->recv(name, withoutSecrets(payload));
    });
}

void SocketIO::update() {
    // Stays true once set, which lets sinServidor() tell a lost connection from one not yet made.
    if (client_->connected()) estuvoAbierta_ = true;
    client_->poll();
}

void SocketIO::onDestroy() {
    client_->setTrace({});
    client_->close();
}

}  // namespace tapete
