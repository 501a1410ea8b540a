#include "Scripts/CameraMain.h"

#include <atomic>
#include <mutex>
#include <string>

#include "CanvasMain/DataPlayerJson.h"
#include "CanvasMain/DataPlayerStore.h"
#include "CanvasMain/MesaGuardada.h"
#include "CanvasMain/StoredKeys.h"
#include "CanvasMain/TableKey.h"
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

    // "close" and "DesconectarEnSegundoPlano": the next frame decides what follows. The handlers
    // stay bound: the same connection is opened again.
    void HandleClose() {
        desconectado.store(true);
        if (socket) socket->close();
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

SocketIO* CameraMain::conexion() const {
    engine::Node* n = socketNode_.get();
    return n ? n->getBehaviour<SocketIO>() : nullptr;
}

sio::Client* CameraMain::socket() const {
    SocketIO* s = conexion();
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
    if (enlace_->desconectado.exchange(false)) Perdida();
    SocketIO* s = conexion();
    if (!s) return;
    if (reconectar_ && !pausado_) {
        reconectar_ = false;
        logLine("CameraMain: connecting again");
        s->Connect();
    }
    if (reintentando_ && s->conectado()) VolverALaMesa();

    const double ahora = time().realtimeSinceStartup();
    if (ahora - renovada_ >= kRenovarHoraConexion && s->conectado() && MesaOnlineAbierta()) {
        renovada_ = ahora;
        if (auto* services = platform::AppServices::find(world()))
            RenovarHoraConexion(services->store(), services->clock());
    }
}

bool CameraMain::MesaOnlineAbierta() const {
    const engine::Node* n = world().find(kMesaOnline);
    return n && !n->destroyPending();
}

void CameraMain::Perdida() {
    if (!MesaOnlineAbierta()) {
        // The menus, the lobby and a match against the computer go on; the indicator says so.
        reconectar_ = true;
        return;
    }
    // The window to rejoin counts from now.
    if (auto* services = platform::AppServices::find(world()))
        RenovarHoraConexion(services->store(), services->clock());
    for (std::string_view name : kPantallasDeTrabajo)
        while (engine::Node* screen = world().find(name)) destroy(*screen);
    if (!instantiate(CanvasReconexion))
        logLine("CameraMain: the connection-lost screen could not be opened: " + CanvasReconexion);
}

void CameraMain::Reintentar() {
    SocketIO* s = conexion();
    if (!s || reintentando_) return;
    reintentando_ = true;
    logLine("CameraMain: Reintentar");
    if (!s->conectado()) s->Connect();
}

void CameraMain::VolverALaMesa() {
    reintentando_ = false;
    bool mesa = false;
    if (auto* services = platform::AppServices::find(world())) {
        const auto clave = services->store().getString(storedkey::Mesa);
        mesa = clave && numeroMesaOnline(*clave) && services->store().has(storedkey::Asiento);
    }
    const std::string& plantilla = mesa ? GameController : CanvasMain;
    if (!instantiate(plantilla)) {
        logLine("CameraMain: no screen to go back to: " + plantilla);
        return;
    }
    while (engine::Node* lost = world().find(CanvasReconexion + "(Clone)")) destroy(*lost);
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
        platform::logDetail("EntrarSegundoPlano");
        pausado_ = true;
    } else {
        if (!s || !pausado_) return;
        // A connection lost while away is made again: the server has no pause of it to end.
        if (!reconectar_) s->emit("SalirSegundoPlano");
        platform::logDetail("SalirSegundoPlano");
        pausado_ = false;
    }
}

bool CameraMain::desconectado() const { return enlace_->desconectado.load(); }

DataPlayer CameraMain::yo() const { return enlace_->copiaYo(); }

}  // namespace tapete
