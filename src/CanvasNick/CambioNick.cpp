/*
 * Sends a typed nick to the server and brings the player record, the store and the input field
 * into line with its answer. Abrir subscribes to the two answers and must succeed before
 * ChangeNick can send anything; Cerrar, also run by the destructor, ends the subscriptions.
 */
#include "CanvasNick/CambioNick.h"

#include "CanvasMain/DataPlayerJson.h"
#include "CanvasMain/StoredKeys.h"
#include "Scripts/SocketIO.h"
#include "platform/AppServices.h"
#include "platform/Log.h"

namespace tapete {

std::string recortado(std::string_view s) {
    constexpr std::string_view blancos = " \t\r\n\f\v";
    const auto a = s.find_first_not_of(blancos);
    // Past this test a character other than a blank exists, so the search from the end finds one
    // too. "  Ana " gives 2 and 4, hence three characters.
    if (a == std::string_view::npos) return "";
    const auto b = s.find_last_not_of(blancos);
    return std::string(s.substr(a, b - a + 1));
}

CambioNick::CambioNick(engine::World& world, DataPlayer& yo, engine::TextField& input, engine::Node& fondo)
    : world_(world), yo_(yo), input_(input), fondo_(fondo) {}

CambioNick::~CambioNick() { Cerrar(); }

bool CambioNick::Abrir() {
    SocketIO* conexion = SocketIO::find(world_);
    if (!conexion) {
        platform::logLine("profile: there is no shared connection \"SocketIO\"; nick changes cannot be sent");
        return false;
    }
    socketNode_ = engine::NodeRef(&conexion->node());
    // Both handlers capture this, so they must be removed before the object goes away.
    ok_ = conexion->client().on("ChangeNickOK", [this](const sio::Json&) { HandleChangeNickOK(); });
    error_ = conexion->client().on("ChangeNickError", [this](const sio::Json&) { HandleChangeNickError(); });
    return true;
}

void CambioNick::Cerrar() {
    engine::Node* n = socketNode_.get();
    SocketIO* s = n ? n->getBehaviour<SocketIO>() : nullptr;
    if (s) {
        if (ok_) s->client().off(ok_);
        if (error_) s->client().off(error_);
    }
    // Cleared ids and reference make a second call do nothing.
    ok_ = error_ = 0;
    socketNode_ = {};
}

bool CambioNick::Enviar(std::string_view event) {
    engine::Node* n = socketNode_.get();
    SocketIO* s = n ? n->getBehaviour<SocketIO>() : nullptr;
    if (!s) return false;
    s->client().emit(event, sio::Json::parse(playerRecordText(yo_)));
    return true;
}

void CambioNick::ChangeNick() {
    // Blanks only are not empty: they go as "" and the server decides.
    if (input_.text().empty()) return;
    // Set before sending, because Enviar builds the message from the whole record. The stored nick
    // stays as it was until an answer comes.
    yo_.name = recortado(input_.text());
    Enviar("ChangeNick");
}

void CambioNick::HandleChangeNickOK() {
    if (engine::Panel* p = fondo_.panel()) p->color = kBlanco;
    auto* servicios = platform::AppServices::find(world_);
    if (!servicios) return;
    servicios->store().setString(storedkey::nick, recortado(input_.text()));
    yo_.name = servicios->store().getString(storedkey::nick, "");
}

void CambioNick::HandleChangeNickError() {
    // The record already carries the refused name, so nameback is put back there, in the store and
    // in the field.
    yo_.name = nameback;
    if (auto* servicios = platform::AppServices::find(world_)) servicios->store().setString(storedkey::nick, nameback);
    // The field shows the nick kept, ready to be typed over.
    input_.setTextWithoutNotify(nameback);
    input_.setCaret(nameback.size());
    input_.focus();
    if (engine::Panel* p = fondo_.panel()) p->color = kRojoClaro;
}

}  // namespace tapete
