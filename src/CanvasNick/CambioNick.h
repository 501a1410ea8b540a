#pragma once
// The nick change both profile screens share. A nick entered is sent to the server trimmed
// ("ChangeNick" with the screen's record) and stored only once the server accepts it
// ("ChangeNickOK"); a refusal ("ChangeNickError") goes back to the nick found when the screen
// opened, stores that, and asks the player to type again (focus, light red field).
// The two answers are bound by Abrir and unbound by Cerrar or the destructor: an answer that
// arrives after the screen closed is dropped and the store keeps the previous nick.
#include <string>

#include "CanvasMain/DataPlayer.h"
#include "engine/Node.h"
#include "engine/TextField.h"
#include "engine/Types.h"
#include "engine/World.h"
#include "platform/socketio/Client.h"

namespace tapete {

class CambioNick {
public:
    static constexpr engine::Color kBlanco{255, 255, 255, 255};
    static constexpr engine::Color kRojoClaro{255, 100, 100, 255};

    // `yo` and `input` belong to the screen and outlive this object.
    CambioNick(engine::World& world, DataPlayer& yo, engine::TextField& input, engine::Node& fondo);
    ~CambioNick();
    CambioNick(const CambioNick&) = delete;
    CambioNick& operator=(const CambioNick&) = delete;

    // Binds the two answers on the shared connection; false (logged) without one.
    bool Abrir();
    void Cerrar();

    // The nick field was committed: sends its trimmed text unless the field is empty.
    void ChangeNick();
    // Sends `event` with the record as it is now (false when there is no connection).
    bool Enviar(std::string_view event);

    void HandleChangeNickOK();
    void HandleChangeNickError();

    std::string nameback;  // the nick found when the screen opened

private:
    engine::World& world_;
    DataPlayer& yo_;
    engine::TextField& input_;
    engine::Node& fondo_;  // the field's background, painted by the answers
    engine::NodeRef socketNode_;
    sio::Client::HandlerId ok_ = 0;
    sio::Client::HandlerId error_ = 0;
};

// `s` without the white space at both ends.
std::string recortado(std::string_view s);

}  // namespace tapete
