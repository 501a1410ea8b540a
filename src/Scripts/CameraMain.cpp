#include "Scripts/CameraMain.h"

#include <atomic>
#include <mutex>
#include <string>

#include "CanvasMain/DataPlayerJson.h"
#include "CanvasMain/DataPlayerStore.h"
#include "CanvasMain/StoredKeys.h"
#include "GameOnLine/Mensajes.h"
#include "Scripts/SocketIO.h"
#include "platform/AppServices.h"
#include "platform/Log.h"

namespace tapete {

using platform::logLine;

struct CameraMain::Enlace {
    // Set before connecting and never changed afterwards, so the reports may read them.
    sio::Client* socket = nullptr;
    sio::Client::HandlerId desconectarId = 0;
    sio::Client::HandlerId sincronizarId = 0;

    std::atomic<bool> desconectado{false};

    // Written on the UI thread by a sync, read by "open" on the connection's thread.
    mutable std::mutex yoMutex;
    DataPlayer yo;

    DataPlayer copiaYo() const {
        std::lock_guard lock(yoMutex);
        return yo;
    }

    // "open": identify the player, only on a connection the server gave an identifier.
    void HandleOpen() const {
        if (!socket || socket->id().empty()) return;
        socket->emit("PlayerData", playerRecordJson(copiaYo()));
    }

    // "close" and "DesconectarEnSegundoPlano": the connection is given up for this run.
    void HandleClose() {
        desconectado.store(true);
        if (!socket) return;
        Unbind();
        socket->close();
    }

    void Unbind() const {
        socket->onOpen({});
        socket->off(desconectarId);
        socket->off(sincronizarId);
        socket->onClose({});
    }
};

CameraMain::CameraMain() : enlace_(std::make_shared<Enlace>()) {}

CameraMain::~CameraMain() = default;

CameraMain& CameraMain::install(engine::World& world) {
    engine::Node& n = world.createNode(std::string(kNodeName));
    n.setTag(std::string(kTag));
    return n.addBehaviour<CameraMain>();
}

CameraMain* CameraMain::find(const engine::World& world) {
    engine::Node* n = world.find(kNodeName);
    return n ? n->getBehaviour<CameraMain>() : nullptr;
}

sio::Client* CameraMain::socket() const {
    engine::Node* n = socketNode_.get();
    SocketIO* s = n ? n->getBehaviour<SocketIO>() : nullptr;
    return s ? &s->client() : nullptr;
}

void CameraMain::start() {
    // 1. The screen stays on for the whole run.
    world().setKeepScreenOn(true);

    // 2. The supervisor's own record.
    if (auto* services = platform::AppServices::find(world())) {
        std::lock_guard lock(enlace_->yoMutex);
        loadForCameraMain(enlace_->yo, services->store());
    } else {
        logLine("CameraMain: no settings store, the player record stays empty");
    }

    pauseListener_ = world().onApplicationPause.subscribe([this](bool pause) { CambiarSegundoPlano(pause); });

    // 3. The shared connection.
    SocketIO* conexion = SocketIO::find(world());
    if (conexion) {
        socketNode_ = engine::NodeRef(&conexion->node());
        sio::Client& s = conexion->client();
        enlace_->socket = &s;

        // 4. Handlers, in this order.
        s.onOpen([e = enlace_] { e->HandleOpen(); });
        enlace_->desconectarId = s.on("DesconectarEnSegundoPlano", [this](const sio::Json&) { HandleClose(); });
        enlace_->sincronizarId =
            s.on("SincronizarDatos", [this](const sio::Json& payload) { HandleSincronizarDatos(payload); });
        s.onClose([e = enlace_] { e->HandleClose(); });

        // 5. Connect.
        conexion->Connect();
    } else {
        logLine("CameraMain: there is no shared connection \"SocketIO\"; playing without a server");
    }

    // 6. The main menu, without waiting for the connection.
    if (!instantiate(CanvasMain)) logLine("CameraMain: the main menu could not be opened: " + CanvasMain);
}

void CameraMain::update() {
    if (!enlace_->desconectado.exchange(false)) return;
    for (std::string_view name : kPantallasDeTrabajo)
        while (engine::Node* screen = world().find(name)) destroy(*screen);
    if (!instantiate(CanvasReconexion))
        logLine("CameraMain: the connection-lost screen could not be opened: " + CanvasReconexion);
}

void CameraMain::onDestroy() {
    pauseListener_.reset();
    if (socket()) unbindAll();
}

void CameraMain::unbindAll() {
    if (enlace_->socket) enlace_->Unbind();
}

void CameraMain::HandleOpen() { enlace_->HandleOpen(); }

void CameraMain::HandleClose() { enlace_->HandleClose(); }

void CameraMain::HandleSincronizarDatos(const sio::Json& payload) {
    // Every member is read (and checked) before the first key is written.
    const auto identidad = GameOnLine::ReadSincronizarDatos(payload);
    if (!identidad) return;
    DataPlayer yo = enlace_->copiaYo();
    yo.id = identidad->id;
    yo.name = identidad->name;
    yo.token = identidad->token;
    yo.idavatar = std::to_string(identidad->idavatar);
    yo.voz = identidad->voz;
    yo.puntos = identidad->puntos;
    {
        std::lock_guard lock(enlace_->yoMutex);
        enlace_->yo = yo;
    }

    if (auto* services = platform::AppServices::find(world())) {
        // One sync, one write: a crash never pairs this id with the previous token.
        services->store().setAll({{storedkey::id, yo.id},
                                  {storedkey::nick, yo.name},
                                  {storedkey::token, yo.token},
                                  {storedkey::idavatar, yo.idavatar},
                                  {storedkey::voz, yo.voz},
                                  {storedkey::puntos, yo.puntos}});
    }
    logLine("Datos Sincronizados");
}

void CameraMain::CambiarSegundoPlano(bool pause) {
    sio::Client* s = socket();
    if (pause) {
        if (pausado_) return;
        // Handed to the connection even while it is still connecting: it goes out on open.
        if (s) s->emit("EntrarSegundoPlano");
        logLine("EntrarSegundoPlano");
        pausado_ = true;
    } else {
        if (!s || !pausado_) return;
        s->emit("SalirSegundoPlano");
        logLine("SalirSegundoPlano");
        pausado_ = false;
    }
}

bool CameraMain::desconectado() const { return enlace_->desconectado.load(); }

DataPlayer CameraMain::yo() const { return enlace_->copiaYo(); }

}  // namespace tapete
