// The screen template "GameController": the shared table view, the elements only the online table
// has (mano markers, points summary, game-over panel, rematch countdown, disconnected panel), the
// chat, and the client and its autoplay on the root.
#include <string>

#include "CanvasMain/MenuStyle.h"
#include "GameOnLine/AutoplayOnline.h"
#include "GameOnLine/GameController.h"
#include "GameOnLine/Registros.h"
#include "MensajeChat/MensajeChat.h"
#include "Scripts/PiezasMesa.h"
#include "Scripts/VistaMesa.h"
#include "engine/Button.h"
#include "engine/Node.h"
#include "engine/ScrollList.h"
#include "engine/TextField.h"
#include "engine/World.h"

namespace tapete {

using engine::Color;
using engine::HAlign;
using engine::Node;
using engine::Vec2;
namespace no = nombresonline;
using piezasmesa::kCrema;
using piezasmesa::kOro;
using piezasmesa::kTinta;
using piezasmesa::nodo;
using piezasmesa::texto;

namespace {

constexpr Color kVelo{8, 30, 16, 240};

// The table's button, with a thinner rim; its label may hold emoji.
engine::Button& boton(Node& padre, const char* nombre, Vec2 centro, Vec2 tam, const std::string& etiqueta,
                      float letra) {
    engine::Button& b = piezasmesa::boton(padre, nombre, centro, tam, etiqueta, letra, kCrema, 4);
    if (Node* t = b.node().findChild("Texto"))
        if (engine::Text* tx = t->text()) {
            tx->setRichText(true);
            tx->setSpriteSheet(chat::kHojaEmoji);
        }
    return b;
}

void elementosOnline(Node& root, VistaMesa& v) {
    // The mano marker on each player panel, beside the avatar.
    for (int q = 0; q < 4; ++q)
        if (Node* p = v.canvasdatosjugador(q)) {
            const Vec2 c = p->position();
            Node& m = nodo(*p, no::kMarcaMano, c + Vec2{-112, -30}, {52, 22});
            m.setPanel(kOro);
            m.setRaycastTarget(false);
            texto(m, "Texto", m.position(), {52, 22}, "Mano", 14, kTinta, true);
            m.setActive(false);
        }

    // The rematch countdown, on the rematch panel.
    if (Node* r = v.canvasfin2()) texto(*r, no::kCuentaAtrasRevancha, {640, 548}, {300, 30}, "", 24, kOro, true);

    // Points summary of the match: games, solos, varnelas, quintolas, total.
    {
        Node& p = nodo(root, no::kCanvasPuntos, {640, 300}, {420, 270});
        p.setPanel(kVelo);
        texto(p, "Titulo", {640, 190}, {400, 34}, "Puntos de la partida", 26, kOro, true);
        const char* etiquetas[5] = {"Partida ganada", "Solos", "Varnelas", "Quintolas", "Total"};
        const char* nombres[5] = {"1", "2", "3", "4", "5"};
        for (int i = 0; i < 5; ++i) {
            const float y = 232.0f + 38.0f * static_cast<float>(i);
            const Color color = i == 4 ? kOro : kCrema;
            texto(p, "Etiqueta", {560, y}, {220, 32}, etiquetas[i], 22, color, i == 4, HAlign::Left);
            texto(p, nombres[i], {760, y}, {120, 32}, "0", 24, color, true, HAlign::Right);
        }
        p.setActive(false);
    }

    // The end of the table announced by the server.
    {
        Node& g = nodo(root, no::kCanvasGameOver, {640, 300}, {460, 120});
        g.setPanel(kVelo);
        texto(g, "Texto", {640, 300}, {440, 60}, "Mesa cerrada", 34, kCrema, true);
        g.setActive(false);
    }

    // Shown by the screen configuration only; hidden when the table reconnects.
    {
        Node& d = nodo(root, no::kCanvasDesconectado, {640, 300}, {460, 100});
        d.setPanel(kVelo);
        texto(d, "Texto", {640, 300}, {440, 60}, "Desconectado", 30, kCrema, true);
        d.setActive(false);
    }
}

void chatMesa(Node& root, GameController& gc) {
    GameController* g = &gc;

    // The last message line, between the partner's hand and the trick.
    {
        Node& t = texto(root, "textochatpresento", {640, 123}, {620, 28}, "", 18, kCrema, false);
        t.text()->setRichText(true);
        t.text()->setSpriteSheet(chat::kHojaEmoji);
        t.text()->setFit();
    }

    // The toggles, above the song buttons.
    boton(root, "BotonChat", {1136, 582}, {80, 38}, "Chat", 18).onClick.addListener([g] {
        g->ActivarDesactivarBoxChat();
    });
    boton(root, "BotonEmoji", {1224, 582}, {80, 38}, "<sprite=0>", 18).onClick.addListener([g] {
        g->ActivarDesactivarEmojiChat();
    });

    // The chat box: history, input and send control.
    {
        Node& caja = nodo(root, "scrollboxchat", {1010, 270}, {390, 330});
        caja.setPanel(kVelo);
        // The history scrolls; its viewport carries the name the drop areas ignore, so a scroll
        // ending over the table is no card drop.
        Node& vista = nodo(caja, "ChatBox", {1010, 232}, {370, 240});
        auto& lista = vista.addBehaviour<engine::ScrollList>();
        lista.setWheelStep(3 * 18 * chat::kAltoDeLinea);
        // Placed by the content's layout; only its height changes, as the history grows.
        Node& h = lista.content()->addChild("boxchat");
        h.setSize(vista.size());
        h.setRaycastTarget(false);
        h.setText("", 18, kCrema);
        h.text()->setWrap(true);
        h.text()->setRichText(true);
        h.text()->setSpriteSheet(chat::kHojaEmoji);
        h.text()->setAlignment(HAlign::Left, engine::VAlign::Bottom);

        Node& entrada = nodo(caja, "inputchat", {955, 398}, {270, 44});
        entrada.setPanel(kCrema);
        auto& campo = entrada.addBehaviour<engine::TextField>();
        campo.setCharacterLimit(GameOnLine::kLargoMensajeChat);
        if (Node* t = entrada.findChild("Text"))
            if (auto* tx = t->text()) {
                tx->setColor(kTinta);
                tx->setFontSize(20);
            }
        campo.onValueChanged.addListener([g](const std::string&) { g->EliminarEmojiUnicode(); });
        campo.onSubmit.addListener([g](const std::string&) { g->NewMensajeChat(); });
        texto(caja, "textochatemitido", {955, 398}, {1, 1}, "", 1, engine::kClear, false).setActive(false);
        boton(caja, "Enviar", {1145, 398}, {90, 44}, "Enviar", 18).onClick.addListener([g] { g->NewMensajeChat(); });
    }

    // Emoji and quick phrases.
    {
        Node& panel = nodo(root, "scrollemojichat", {1050, 504}, {420, 116});
        panel.setPanel(kVelo);
        for (int i = 0; i < chat::kEmojis; ++i) {
            const float x = 890.0f + 42.0f * static_cast<float>(i % 8);
            const float y = 466.0f + 38.0f * static_cast<float>(i / 8);
            const std::string n = std::to_string(i);
            const std::string nombre = "Emoji" + n;
            boton(panel, nombre.c_str(), {x, y}, {38, 34}, "<sprite=" + n + ">", 22).onClick.addListener([g, n] {
                g->PonerEmoji(n);
            });
        }
        for (int k = chat::kPrimeraFrase; k <= chat::kUltimaFrase; ++k) {
            const std::string n = std::to_string(k);
            const std::string nombre = "Frase" + n;
            const float x = 874.0f + 66.0f * static_cast<float>(k - chat::kPrimeraFrase);
            boton(panel, nombre.c_str(), {x, 542}, {64, 30}, chat::TextoDeBoton(n), 10).onClick.addListener([g, n] {
                g->PonerEmoji(n);
            });
        }
        boton(panel, "Cerrar", {1236, 466}, {40, 34}, "X", 18).onClick.addListener([g] { g->DesactivarEmojiChat(); });
    }
}

}  // namespace

void registerGameControllerTemplate(engine::World& world) {
    if (!world.hasTemplate(no::kPocoTiempo))
        world.registerTemplate(no::kPocoTiempo, [](Node& root) {
            root.setSize({300, 34});
            root.setPosition({640, 560});
            root.setRaycastTarget(false);
            engine::Text& t = root.setText("¡Se acaba el tiempo!", 22, {255, 120, 100, 255});
            t.setBold(true);
        });
    world.registerTemplate(std::string(GameController::kTemplate), [](Node& root) {
        VistaMesa& vista = BuildTableView(root);
        elementosOnline(root, vista);
        auto& gc = root.addBehaviour<GameController>();
        vista.SetControlador(gc);
        chatMesa(root, gc);
        // The chat lies under the bid panel, the messages and the end panels.
        if (Node* panel = vista.panelapuesta())
            for (const char* n : {"textochatpresento", "BotonChat", "BotonEmoji", "scrollboxchat", "scrollemojichat"})
                if (Node* c = root.findChild(n)) c->setSiblingIndex(panel->siblingIndex());
        if (Node* fp = vista.canvasprimerplano()) fp->setAsLastSibling();
        root.addBehaviour<AutoplayOnline>();
    });
}

}  // namespace tapete
