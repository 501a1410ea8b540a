/*
 * Runs the nick editor and builds its template. The working state is the record `yo` plus the
 * bounds of the current avatar set; arrows and toggles change only these and redraw. Copies of
 * nick and avatar taken in awake let Cancel undo the session, while Guardar writes the avatar and
 * sends the record. The toggles, arrows and picture must agree with `yo.idavatar`, so whatever
 * changes it also refreshes the picture and the arrows.
 */
#include "CanvasNick/ControllerNick.h"

#include "CanvasMain/DataPlayerStore.h"
#include "CanvasMain/MenuStyle.h"
#include "CanvasMain/StoredKeys.h"
#include "CanvasNick/CanvasNickNew.h"
#include "CanvasNick/VistaPerfil.h"
#include "PopUp/PopUpStyle.h"
#include "engine/Button.h"
#include "platform/AppServices.h"
#include "platform/Log.h"

namespace tapete {

using engine::Node;
using engine::Vec2;

// The range tests in this class go through here, so text that is no number counts as -1 and falls
// below both sets.
std::int32_t ControllerNick::idavatar() const { return parseWholeNumber(yo.idavatar).value_or(-1); }

void ControllerNick::awake() {
    if (auto* servicios = platform::AppServices::find(world())) loadForControllerNick(yo, servicios->store());
    // Both copies are taken right after the load, before an edit can touch `yo`; Cancel restores
    // from them.
    nameback = yo.name;
    idavatarback = yo.idavatar;
}

void ControllerNick::start() {
    // Uses the node pointers the template filled in, without checks. nameback is set before Abrir,
    // because a refusal bound there goes back to it.
    nick_ = std::make_unique<CambioNick>(world(), yo, *input, *fondoInput_);
    nick_->nameback = nameback;
    nick_->Abrir();
    MostrarAvatar(*avatar, yo.idavatar);
    input->setTextWithoutNotify(yo.name);
    // The toggle is set before its listener is bound: this is not a change.
    if (idavatar() <= kUltimoMasculino) {
        // An avatar of -1 also lands here: the male set is on although the avatar is not in it,
        // and both arrows stay visible.
        Conjunto(0, kUltimoMasculino);
        male->setIsOnWithoutNotify(true);
    } else {
        // Everything above 11 counts as female, even numbers past 23 that the profile's picker can
        // give. Such an avatar keeps showing until an arrow or toggle replaces it.
        Conjunto(kUltimoMasculino + 1, kUltimoFemenino);
        female->setIsOnWithoutNotify(true);
    }
    ActualizarFlechas();
    male->onValueChanged.addListener([this](bool on) { Masculino(on); });
    female->onValueChanged.addListener([this](bool on) { Femenino(on); });
}

void ControllerNick::onDestroy() { nick_.reset(); }

// Moves the bounds only; the caller has to follow with ActualizarFlechas, and with a new avatar
// where the old one no longer fits.
void ControllerNick::Conjunto(std::int32_t primero, std::int32_t ultimo) {
    punterodown = primero;
    punteroup = ultimo;
}

// Hides the arrow that would leave the set: at 11 in the male set the right one goes, at 0 the
// left one. An avatar outside the set equals neither bound, so both arrows show.
void ControllerNick::ActualizarFlechas() {
    arrowleft->setActive(idavatar() != punterodown);
    arrowright->setActive(idavatar() != punteroup);
}

void ControllerNick::ChangeNick() {
    if (nick_) nick_->ChangeNick();
}

// In the female set, 40 steps left to 23 and right to 12; with no avatar (-1) in the male set,
// right gives 0 and left gives 11. Inside the set the sum is not clamped: 11 + 1 would give 12,
// and it is the hidden arrow that prevents this step.
void ControllerNick::ChangeAvatar(int paso) {
    const std::int32_t actual = idavatar();
    std::int32_t nuevo = actual + paso;
    if (actual < punterodown || actual > punteroup) nuevo = paso < 0 ? punteroup : punterodown;
    yo.idavatar = std::to_string(nuevo);
    ActualizarFlechas();
    MostrarAvatar(*avatar, yo.idavatar);
}

// Ignores the toggle being switched off, and being switched on while the avatar is already on this
// side, so the current choice is not reset to 0. Coming from the female set, 15 becomes 0.
void ControllerNick::Masculino(bool on) {
    if (!on || idavatar() <= kUltimoMasculino) return;
    Conjunto(0, kUltimoMasculino);
    yo.idavatar = "0";
    MostrarAvatar(*avatar, yo.idavatar);
    ActualizarFlechas();
}

// The mirror of Masculino: an avatar of 12 or more is kept, anything lower, -1 included, becomes
// 12.
void ControllerNick::Femenino(bool on) {
    if (!on || idavatar() > kUltimoMasculino) return;
    Conjunto(kUltimoMasculino + 1, kUltimoFemenino);
    yo.idavatar = std::to_string(kUltimoMasculino + 1);
    MostrarAvatar(*avatar, yo.idavatar);
    ActualizarFlechas();
}

void ControllerNick::Guardar() {
    // An empty field keeps the editor open with nothing stored or sent.
    if (input->text().empty()) return;
    if (auto* servicios = platform::AppServices::find(world()))
        servicios->store().setString(storedkey::idavatar, yo.idavatar);
    // The nick in the field goes with it, as a commit of the field would send it.
    yo.name = recortado(input->text());
    // Enviar sends the whole record, so the stepped avatar travels with the nick in this one
    // event. Only the avatar was written to the store above.
    if (nick_) nick_->Enviar("ChangeNick");
    Volver();
}

void ControllerNick::Cancel() {
    if (auto* servicios = platform::AppServices::find(world())) {
        platform::SettingsStore& store = servicios->store();
        // The nick is put back as well because one committed in the field may have been accepted,
        // and so stored, while the editor was open.
        store.setString(storedkey::nick, nameback);
        store.setString(storedkey::idavatar, idavatarback);
    }
    // Restored before the send below, which takes the record as it stands.
    yo.name = nameback;
    yo.idavatar = idavatarback;
    // The server goes back to the old values too.
    if (nick_) nick_->Enviar("ChangeNick");
    Volver();
}

// Checks the template before closing, so a missing menu leaves the editor open; the node is
// destroyed last.
void ControllerNick::Volver() {
    if (!world().hasTemplate(CanvasMain)) {
        platform::logLine("Sin pantalla: " + CanvasMain);
        return;
    }
    instantiate(CanvasMain);
    destroy(node());
}

void registerControllerNickTemplate(engine::World& world) {
    world.registerTemplate(std::string(ControllerNick::kTemplate), [](Node& root) {
        root.setSize({engine::kDesignWidth, engine::kDesignHeight});
        root.setLocalPosition({0, 0});
        auto& editor = root.addBehaviour<ControllerNick>();
        menustyle::addTableBackground(root);
        vistaperfil::barra(root, "Editor de nick", "Cancel", "Cancelar").onClick.addListener([&editor] {
            editor.Cancel();
        });

        vistaperfil::texto(root, "EtiquetaNick", "Tu nick", {460, 40}, {0, -250}, 30);
        engine::TextField& campo = vistaperfil::campoNick(root, {0, -200});
        campo.onEndEdit.addListener([&editor](const std::string& t) {
            if (recortado(t) != editor.yo.name) editor.ChangeNick();
        });
        editor.input = &campo;
        editor.fondoInput_ = campo.node().parent();

        Node& marco = root.addChild("MarcoAvatar");
        marco.setSize({196, 196});
        marco.setLocalPosition({0, -20});
        marco.setPanel(popupstyle::kMarco);
        marco.setRaycastTarget(false);
        Node& avatar = marco.addChild("Avatar");
        avatar.setSize({180, 180});
        avatar.setRaycastTarget(false);
        editor.avatar = &avatar;

        // Both arrows share this builder and differ in `paso`, captured by value. The node is
        // returned, not the button, because ActualizarFlechas shows and hides it whole.
        auto flecha = [&](const char* name, const char* label, float x, int paso) -> Node& {
            auto& b = menustyle::addButton(root, name, label);
            popupstyle::resizeButton(b.node(), {90, 90}, 54);
            b.node().setLocalPosition({x, -20});
            b.onClick.addListener([&editor, paso] { editor.ChangeAvatar(paso); });
            return b.node();
        };
        editor.arrowleft = &flecha("ArrowLeft", "<", -180, -1);
        editor.arrowright = &flecha("ArrowRight", ">", 180, +1);

        // The two sets, one on at a time.
        auto& grupo = root.addBehaviour<engine::ToggleGroup>();
        // The mark has the full size of the toggle, so when on it hides the muted face. The text
        // is added after the mark to lie over it, and neither takes the press meant for the
        // toggle.
        auto toggle = [&](const char* name, const char* label, float x) -> engine::Toggle& {
            Node& t = root.addChild(name);
            t.setSize({220, 56});
            t.setLocalPosition({x, 130});
            t.setPanel({170, 165, 150, 255});  // off: a muted face under the cream mark
            Node& marca = t.addChild("Marca");
            marca.setSize({220, 56});
            marca.setPanel(popupstyle::kMarco);
            marca.setRaycastTarget(false);
            Node& texto = t.addChild("Texto");
            texto.setSize({220, 56});
            texto.setRaycastTarget(false);
            texto.setText(label, 28, menustyle::kButtonText).setBold(true);
            auto& tg = t.addBehaviour<engine::Toggle>();
            tg.setCheckmark(&marca);
            tg.setGroup(&grupo);
            return tg;
        };
        editor.male = &toggle("Male", "Chico", -120);
        editor.female = &toggle("Female", "Chica", 120);

        auto& guardar = menustyle::addButton(root, "Guardar", "Guardar");
        popupstyle::resizeButton(guardar.node(), {260, 64}, 30);
        guardar.node().setLocalPosition({-170, 250});
        guardar.onClick.addListener([&editor] { editor.Guardar(); });
        editor.gdpr = &vistaperfil::botonConsentimiento(root, {170, 250});
    });
}

}  // namespace tapete
