/*
 * Builds the profile screen and its avatar and voice pickers as templates, and runs them. The
 * record `yo` is loaded from the store in awake; start then makes the CambioNick that sends it
 * over the shared connection. A picker writes its choice to the store, calls back into the profile
 * and closes; the profile reads the store again, sends the record and redraws. The store is
 * therefore the hand-over point between picker and profile and must be written before the
 * callback. Going to another screen instantiates its template and then destroys this one.
 */
#include "CanvasNick/CanvasNickNew.h"

#include <string>

#include "CanvasMain/Avatares.h"
#include "CanvasMain/DataPlayerStore.h"
#include "CanvasMain/MenuStyle.h"
#include "CanvasMain/StoredKeys.h"
#include "CanvasNick/ControllerNick.h"
#include "CanvasNick/VistaPerfil.h"
#include "PopUp/PopUpStyle.h"
#include "Scripts/ControladorAdmob.h"
#include "engine/Button.h"
#include "engine/ScrollList.h"
#include "platform/AppServices.h"
#include "platform/Log.h"

namespace tapete {

using engine::Node;
using engine::Vec2;

namespace {

constexpr std::int32_t kAvataresEnHoja = avataresOfrecidos(20000);  // the largest offer: the whole sheet
constexpr Vec2 kBotonAvatar{100, 100};
constexpr int kColumnas = 8;

}  // namespace

// The upper bound is the whole sheet, not what the player's own points allow, so an avatar chosen
// earlier still shows if the points drop. `n` is tested first because text that is no number
// leaves nothing to dereference.
void MostrarAvatar(Node& imagen, std::string_view idavatar) {
    const auto n = parseWholeNumber(idavatar);
    if (n && *n >= 0 && *n < kAvataresEnHoja)
        imagen.setImage("AvataresBlack", *n);
    else
        imagen.setImage("Anonimo");
}

// --- the profile

void CanvasNickNew::awake() {
    AdModController = ControladorAdmob::find(world());
    if (auto* servicios = platform::AppServices::find(world())) loadForCanvasNickNew(yo, servicios->store());
    // Copied after the load and before any edit, because a refused nick goes back to this value.
    nameback = yo.name;
}

void CanvasNickNew::start() {
    // CambioNick keeps references to `yo`, the field and its background, so it can only be made
    // once the template has set `input` and `fondoInput`; both are dereferenced here without a
    // check.
    nick_ = std::make_unique<CambioNick>(world(), yo, *input, *fondoInput);
    // Handed over before Abrir binds the answers, since a refusal needs it.
    nick_->nameback = nameback;
    // The result is ignored on purpose of use: without a connection the screen still opens, and
    // picker choices are still stored and shown.
    nick_->Abrir();
    MostrarAvatar(*imagenAvatar, yo.idavatar);
    input->setTextWithoutNotify(yo.name);
    MostrarVoz();
}

// Destroying the CambioNick unbinds its answers while the field they would touch is still a member
// here; the null checks on `nick_` turn later calls into no-ops.
void CanvasNickNew::onDestroy() { nick_.reset(); }

void CanvasNickNew::ChangeNick() {
    if (nick_) nick_->ChangeNick();
}

void CanvasNickNew::MostrarVoz() {
    // Only 1 selects the second voice; any other stored number falls back to index 0, which keeps
    // the index inside the two-element arrays. A stored 7 shows "male" and "Voz Masculina", while
    // `yo.voz` itself stays 7.
    const std::size_t v = yo.voz == 1 ? 1 : 0;
    imagenVoz->setImage(voz_icono[v]);
    textVoz->text()->setText(voz_string[v]);
}

// The picker becomes a child of this screen, so it goes away with it. Setting `perfil` makes it
// report to this very screen; its start searches by name only when the pointer is null.
void CanvasNickNew::ChangeAvatar() {
    if (Node* picker = instantiate(CanvasAvatares, &node()))
        if (auto* a = picker->getBehaviour<Avatares>()) a->perfil = this;
}

void CanvasNickNew::ChangeVoz() {
    if (Node* picker = instantiate(CanvasVoz, &node()))
        if (auto* v = picker->getBehaviour<CambiarVoz>()) v->perfil = this;
}

// Relies on the picker having stored the index already. The record is refreshed before Enviar
// because Enviar sends `yo` as it stands at that moment. A missing key reads as "-1", which shows
// "Anonimo".
void CanvasNickNew::AvatarCambiado() {
    if (auto* servicios = platform::AppServices::find(world()))
        yo.idavatar = servicios->store().getString(storedkey::idavatar, "-1");
    if (nick_) nick_->Enviar("ChangeAvatar");
    MostrarAvatar(*imagenAvatar, yo.idavatar);
}

// Same order as for the avatar: read the store, send, redraw. A missing key reads as 0, the first
// voice.
void CanvasNickNew::VozCambiada() {
    if (auto* servicios = platform::AppServices::find(world())) yo.voz = servicios->store().getInt(storedkey::voz, 0);
    if (nick_) nick_->Enviar("ChangeVoz");
    MostrarVoz();
}

void CanvasNickNew::Volver() { AbrirPantalla(CanvasMain); }

// Needs both the store link of the platform and the ads settings that hold the package identifier;
// lacking either, the press is only logged.
void CanvasNickNew::IrAPlayStore() {
    auto* servicios = platform::AppServices::find(world());
    platform::AppStoreLink* tienda = servicios ? servicios->storeLink() : nullptr;
    if (!tienda || !AdModController) {
        platform::logLine("profile: no app-store link or package identifier in this run");
        return;
    }
    tienda->open(AdModController->ajustes().packageId);
}
void CanvasNickNew::EditarNick() { AbrirPantalla(CanvasEditor); }

// The template is checked first, so that an unknown name leaves this screen open instead of
// closing it with nothing in its place.
void CanvasNickNew::AbrirPantalla(const std::string& plantilla) {
    if (!world().hasTemplate(plantilla)) {
        platform::logLine("Sin pantalla: " + plantilla);
        return;
    }
    instantiate(plantilla);
    // Must stay last: `plantilla` refers to a member of this screen, such as CanvasMain, and would
    // not outlive it.
    destroy(node());
}

// --- the pickers

void Avatares::start() {
    if (!perfil)
        if (Node* n = world().find("CanvasNick(Clone)")) perfil = n->getBehaviour<CanvasNickNew>();
    auto* servicios = platform::AppServices::find(world());
    // Without the services the offer is the one for 0 points.
    const std::int64_t puntos = servicios ? servicios->store().getInt(storedkey::puntos, 0) : 0;
    const std::int32_t ofrecidos = avataresOfrecidos(puntos);
    for (std::int32_t i = 0; i < ofrecidos; ++i) {
        Node& b = content->addChild("Avatar" + std::to_string(i));  // "button_avatar"
        b.setSize(kBotonAvatar);
        b.setImage("AvataresBlack", i);
        // `i` is captured by value, so each button keeps its own index. The same number picks the
        // picture and becomes the stored avatar: pressing "Avatar12" stores "12".
        b.addBehaviour<engine::Button>().onClick.addListener([this, i] { CambiaAvatar(i); });
    }
}

// The order matters: AvatarCambiado reads the choice back from the store, so it has to be written
// first. The picker closes even when no profile was found to tell.
void Avatares::CambiaAvatar(int indice) {
    if (auto* servicios = platform::AppServices::find(world()))
        servicios->store().setString(storedkey::idavatar, std::to_string(indice));
    if (perfil) perfil->AvatarCambiado();
    destroy(node());
}

void Avatares::Cancelar() { destroy(node()); }

void CambiarVoz::start() {
    if (!perfil)
        if (Node* n = world().find("CanvasNick(Clone)")) perfil = n->getBehaviour<CanvasNickNew>();
}

// `voz` is the index of the pressed button, 0 or 1. It is stored before the callback because
// VozCambiada reads it from there.
void CambiarVoz::CambiaVoz(int voz) {
    if (auto* servicios = platform::AppServices::find(world())) servicios->store().setInt(storedkey::voz, voz);
    if (perfil) perfil->VozCambiada();
    destroy(node());
}

// --- templates

namespace {

// A picker over the whole screen: a veil that takes the presses meant for the screen under it,
// and a card.
void tarjeta(Node& root, Vec2 size, const std::string& titulo) {
    root.setSize({engine::kDesignWidth, engine::kDesignHeight});
    root.setLocalPosition({0, 0});
    popupstyle::addCard(root, size, titulo);
    Node& velo = root.addChild("Velo");
    velo.setSize({engine::kDesignWidth, engine::kDesignHeight});
    velo.setPanel(popupstyle::kVelo);
    // The veil is added after the card, so it is moved to the front of the child list to lie
    // beneath it; otherwise it would cover the card and take its presses too.
    velo.setAsFirstSibling();
}

// Returns the button so that the caller can chain its onClick listener.
engine::Button& boton(Node& parent, const std::string& name, const std::string& label, Vec2 size, Vec2 at) {
    auto& b = menustyle::addButton(parent, name, label);
    popupstyle::resizeButton(b.node(), size, 28);
    b.node().setLocalPosition(at);
    return b;
}

// The listeners hold a reference to the CanvasNickNew on `root`. Their buttons sit below that same
// node, so both belong to one screen instance. The node pointers filled in here are what start and
// the redraws dereference.
void registerPerfil(engine::World& world) {
    world.registerTemplate(std::string(CanvasNickNew::kTemplate), [](Node& root) {
        root.setSize({engine::kDesignWidth, engine::kDesignHeight});
        root.setLocalPosition({0, 0});
        auto& perfil = root.addBehaviour<CanvasNickNew>();
        menustyle::addTableBackground(root);
        vistaperfil::barra(root, "Perfil", "Volver", "Volver").onClick.addListener([&perfil] { perfil.Volver(); });

        // The avatar on the left.
        Node& marco = root.addChild("MarcoAvatar");
        marco.setSize({236, 236});
        marco.setLocalPosition({-330, -70});
        marco.setPanel(popupstyle::kMarco);
        marco.setRaycastTarget(false);
        Node& avatar = marco.addChild("Avatar");
        avatar.setSize({220, 220});
        avatar.setRaycastTarget(false);
        perfil.imagenAvatar = &avatar;
        boton(root, "ChangeAvatar", "Cambiar avatar", {300, 64}, {-330, 110}).onClick.addListener([&perfil] {
            perfil.ChangeAvatar();
        });

        // The nick and the voice on the right.
        vistaperfil::texto(root, "EtiquetaNick", "Tu nick", {460, 40}, {170, -200}, 30)
            .text()->setAlignment(engine::HAlign::Left);
        engine::TextField& campo = vistaperfil::campoNick(root, {170, -150});
        // With "Ana" in the record, a field left as " Ana " trims to the same nick and sends
        // nothing. An emptied field does differ and reaches ChangeNick, which is where empty text
        // is dropped.
        campo.onEndEdit.addListener([&perfil](const std::string& t) {
            // Leaving the field without a change sends nothing again.
            if (recortado(t) != perfil.yo.name) perfil.ChangeNick();
        });
        perfil.input = &campo;
        // campoNick returns the field on the inner node "Input"; its parent "Nick" carries the
        // white panel that the answers paint.
        perfil.fondoInput = campo.node().parent();

        Node& voz = root.addChild("Voz");
        voz.setSize({96, 96});
        voz.setLocalPosition({-10, -10});
        voz.setRaycastTarget(false);
        perfil.imagenVoz = &voz;
        Node& textVoz = vistaperfil::texto(root, "TextoVoz", "", {300, 50}, {210, -10}, 32);
        textVoz.text()->setAlignment(engine::HAlign::Left);
        perfil.textVoz = &textVoz;
        boton(root, "ChangeVoz", "Cambiar voz", {300, 64}, {170, 110}).onClick.addListener([&perfil] {
            perfil.ChangeVoz();
        });

        // The other ways, along the bottom.
        boton(root, "EditarNick", "Editor de nick", {300, 60}, {-340, 250}).onClick.addListener([&perfil] {
            perfil.EditarNick();
        });
        perfil.gdpr = &vistaperfil::botonConsentimiento(root, {0, 250});
        boton(root, "IrAPlayStore", "Valorar la app", {300, 60}, {340, 250}).onClick.addListener([&perfil] {
            perfil.IrAPlayStore();
        });
    });
}

void registerAvatares(engine::World& world) {
    world.registerTemplate(std::string(Avatares::kTemplate), [](Node& root) {
        auto& picker = root.addBehaviour<Avatares>();
        // 112 is one grid step, a 100 wide cell plus 12 of spacing. Eight columns with their gaps
        // and padding take 6 + 800 + 84 + 6 = 896, which fits the 916 wide list inside the 976
        // wide card. Changing the cell size or spacing means changing 112 here and in the wheel
        // step.
        const Vec2 carta{kColumnas * 112.0f + 80, 640};
        tarjeta(root, carta, "Elige tu avatar");
        Node& lista = root.addChild("Lista");
        lista.setSize({kColumnas * 112.0f + 20, 450});
        lista.setLocalPosition({0, 0});
        auto& scroll = lista.addBehaviour<engine::ScrollList>();
        scroll.setWheelStep(112);
        Node* content = scroll.content();
        content->setLayout({.kind = engine::LayoutKind::Grid,
                            .padding = 6,
                            .cellSize = kBotonAvatar,
                            .cellSpacing = {12, 12},
                            .columns = kColumnas,
                            .fitContent = true});
        picker.content = content;
        // The card is 640 high, so the button sits at 270 and spans 240 to 300, below the list,
        // which ends at 225.
        boton(root, "Cancelar", "Cancelar", {260, 60}, {0, carta.y / 2 - 50}).onClick.addListener([&picker] {
            picker.Cancelar();
        });
    });
}

void registerVoz(engine::World& world) {
    world.registerTemplate(std::string(CambiarVoz::kTemplate), [](Node& root) {
        auto& picker = root.addBehaviour<CambiarVoz>();
        tarjeta(root, {720, 380}, "Elige la voz");
        // `v` is at once the position, the index into the icon and text arrays, and the value that
        // gets stored, so the order of the buttons cannot change without the arrays.
        for (int v = 0; v < 2; ++v) {
            Node& b = root.addChild("Voz" + std::to_string(v));
            b.setSize({300, 200});
            b.setLocalPosition({v == 0 ? -170.0f : 170.0f, 30});
            b.setPanel(popupstyle::kMarco);
            Node& icono = b.addChild("Icono");
            icono.setSize({110, 110});
            icono.setLocalPosition({0, -30});
            icono.setImage(kVozIcono[static_cast<std::size_t>(v)]);
            // Icon and text let the press through to the button on `b`.
            icono.setRaycastTarget(false);
            Node& t = b.addChild("Texto");
            t.setSize({280, 44});
            t.setLocalPosition({0, 62});
            t.setRaycastTarget(false);
            t.setText(kVozTexto[static_cast<std::size_t>(v)], 28, menustyle::kButtonText).setBold(true);
            b.addBehaviour<engine::Button>().onClick.addListener([&picker, v] { picker.CambiaVoz(v); });
        }
    });
}

}  // namespace

// Has to run before a screen opens any of these; the names registered must match the strings the
// screens hold, such as CanvasAvatares, because templates are looked up by name.
void registerCanvasNickTemplates(engine::World& world) {
    registerPerfil(world);
    registerAvatares(world);
    registerVoz(world);
    registerControllerNickTemplate(world);
}

}  // namespace tapete
