#pragma once
// The profile screen, template "CanvasNick", open as "CanvasNick(Clone)": the nick, the avatar
// (chosen in the avatar picker `Avatares`), the voice (chosen in the voice picker `CambiarVoz`),
// the consent button and the store button. The server keeps the profile: every change goes to
// it as the player record; the nick is stored only when the server accepts it (CambioNick).
// The pickers open over the screen, as its children, and close after one choice.
#include <array>
#include <memory>
#include <string>
#include <string_view>

#include "CanvasMain/DataPlayer.h"
#include "CanvasNick/CambioNick.h"
#include "engine/Behaviour.h"
#include "engine/Node.h"
#include "engine/TextField.h"
#include "engine/World.h"

namespace tapete {

// The two voices by index: 0 male, 1 female.
inline constexpr std::array<const char*, 2> kVozIcono{"male", "female"};
inline constexpr std::array<const char*, 2> kVozTexto{"Voz Masculina", "Voz Femenina"};

class ControladorAdmob;

class CanvasNickNew final : public engine::Behaviour {
public:
    static constexpr std::string_view kTemplate = "CanvasNick";

    // The templates it opens.
    std::string CanvasMain = "CanvasMain";
    std::string CanvasAvatares = "CanvasAvatares";
    std::string CanvasVoz = "CanvasVoz";
    std::string CanvasEditor = "ControllerNick";

    DataPlayer yo;
    std::string nameback;
    std::array<const char*, 2> voz_icono = kVozIcono;
    std::array<const char*, 2> voz_string = kVozTexto;

    engine::Node* imagenAvatar = nullptr;
    engine::Node* imagenVoz = nullptr;
    engine::Node* textVoz = nullptr;
    engine::TextField* input = nullptr;
    engine::Node* gdpr = nullptr;
    engine::Node* fondoInput = nullptr;  // the nick field's background
    ControladorAdmob* AdModController = nullptr;  // by its tag; null in a run without ads

    void awake() override;  // the record from the store
    void start() override;  // binds the nick answers and shows the profile
    void onDestroy() override;

    void ChangeNick();
    void ChangeAvatar();  // opens the avatar picker
    void ChangeVoz();     // opens the voice picker
    void Volver();
    void EditarNick();    // the nick editor instead of this screen
    // The app's own page in the app store, for the package identifier of the ads settings.
    void IrAPlayStore();
    // Called by the pickers once they stored the choice.
    void AvatarCambiado();
    void VozCambiada();

    void HandleChangeNickOK() { nick_->HandleChangeNickOK(); }
    void HandleChangeNickError() { nick_->HandleChangeNickError(); }

private:
    void MostrarVoz();
    void AbrirPantalla(const std::string& plantilla);

    std::unique_ptr<CambioNick> nick_;
};

// The avatar picker, template "CanvasAvatares": one button per avatar the stored "puntos" allow.
class Avatares final : public engine::Behaviour {
public:
    static constexpr std::string_view kTemplate = "CanvasAvatares";

    // The screen that opened it; one that was opened otherwise looks for "CanvasNick(Clone)".
    CanvasNickNew* perfil = nullptr;
    engine::Node* content = nullptr;  // the list that receives the buttons

    void start() override;
    void CambiaAvatar(int indice);
    void Cancelar();
};

// The voice picker, template "CanvasVoz".
class CambiarVoz final : public engine::Behaviour {
public:
    static constexpr std::string_view kTemplate = "CanvasVoz";

    CanvasNickNew* perfil = nullptr;  // the screen that opened it

    void start() override;
    void CambiaVoz(int voz);
};

// Shows the avatar of a stored "idavatar" on `imagen`: the sheet's picture for 0 to 143,
// "Anonimo" for "-1" and for anything that is not such a number.
void MostrarAvatar(engine::Node& imagen, std::string_view idavatar);

// Registers "CanvasNick", "CanvasAvatares", "CanvasVoz" and the nick editor "ControllerNick".
void registerCanvasNickTemplates(engine::World& world);

}  // namespace tapete
