#pragma once
// The nick editor, template "ControllerNick", open as "ControllerNick(Clone)": the nick, and an
// avatar stepped with two arrows inside the male set (0 to 11) or the female set (12 to 23),
// chosen with two toggles. Nothing is stored or sent while stepping: `Guardar` stores the avatar
// and sends the record, `Cancel` puts back the nick and avatar found at opening and tells the
// server so. Both go back to the main menu. The nick answers are handled as on the profile.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "CanvasMain/DataPlayer.h"
#include "CanvasNick/CambioNick.h"
#include "engine/Behaviour.h"
#include "engine/Node.h"
#include "engine/TextField.h"
#include "engine/Toggle.h"
#include "engine/World.h"

namespace tapete {

class ControllerNick final : public engine::Behaviour {
public:
    static constexpr std::string_view kTemplate = "ControllerNick";
    static constexpr std::int32_t kUltimoMasculino = 11;
    static constexpr std::int32_t kUltimoFemenino = 23;

    std::string CanvasMain = "CanvasMain";

    engine::Node* avatar = nullptr;
    engine::Node* arrowleft = nullptr;
    engine::Node* arrowright = nullptr;
    engine::Toggle* male = nullptr;
    engine::Toggle* female = nullptr;
    engine::TextField* input = nullptr;
    engine::Node* gdpr = nullptr;

    DataPlayer yo;
    // The current set: its first and last avatar.
    std::int32_t punterodown = 0;
    std::int32_t punteroup = kUltimoMasculino;
    std::string nameback;
    std::string idavatarback;

    void awake() override;  // the record from the store
    void start() override;
    void onDestroy() override;

    void ChangeNick();
    // -1 the left arrow, +1 the right one. From an avatar outside the set (a larger one chosen on
    // the profile, or none) a step enters the set at its far end.
    void ChangeAvatar(int paso);
    void Guardar();
    void Cancel();
    void Masculino(bool on);
    void Femenino(bool on);

    void HandleChangeNickOK() { nick_->HandleChangeNickOK(); }
    void HandleChangeNickError() { nick_->HandleChangeNickError(); }

    // The avatar as a number (-1 when it is none or not a number).
    std::int32_t idavatar() const;

private:
    friend void registerControllerNickTemplate(engine::World& world);
    void Conjunto(std::int32_t primero, std::int32_t ultimo);
    void ActualizarFlechas();
    void Volver();

    engine::Node* fondoInput_ = nullptr;
    std::unique_ptr<CambioNick> nick_;
};

void registerControllerNickTemplate(engine::World& world);

}  // namespace tapete
