#pragma once
// The card piece on every card picture: drag by the local player, flights between areas, and
// the calls back to the table controller when a flight ends.
#include <string>

#include "Ritmo/Pausas.h"

#include "engine/Behaviour.h"
#include "engine/Input.h"
#include "engine/Node.h"

namespace tapete {

class ControladorMesa;
class CustomImageCard;

inline constexpr const char* kNombreMainCanvas = "CanvasJuego";
inline constexpr const char* kNombrePlayer0Canvas = "CanvasPlayer0";
inline constexpr const char* kPlantillaSonidoCarta = "SonidoCarta";
// Room between a hand's cards and the song cards after them, in the hand's own units.
inline constexpr float kHuecoCante = 14.0f;

class Card : public engine::Behaviour,
             public engine::PointerDownHandler,
             public engine::PointerUpHandler,
             public engine::BeginDragHandler,
             public engine::DragHandler,
             public engine::EndDragHandler {
public:
    std::string sonidocarta = kPlantillaSonidoCarta;  // sound object template
    ControladorMesa* gamecontrolleronline = nullptr;
    ControladorMesa* gamebots = nullptr;
    bool moving = false;
    bool movingForzado = false;
    engine::NodeRef canvasmoving;
    engine::NodeRef maincanvas;
    engine::NodeRef player0canvas;
    CustomImageCard* customImageCard = nullptr;
    float velocidad = 1.0f;
    float lentitud = 1.0f;  // the slowdowns so far, multiplied

    // (screen width / 480 + screen height / 800) x 0.5, sizes in pixels.
    static float VelocidadPara(int anchoPixeles, int altoPixeles);
    // A flight covers velocidad x kUnidadesPorSegundo units a second, and never takes longer than
    // the pacing table's kVuelo / lentitud; DisminuirVelocidad multiplies velocidad and lentitud
    // by kLentitud.
    static constexpr float kUnidadesPorSegundo = 1000.0f;
    static constexpr float kLentitud = static_cast<float>(pausas::kLentitud);
    // Seconds a flight over `distancia` units takes at `velocidad`.
    static double SegundosDeVuelo(float distancia, float velocidad) {
        return velocidad > 0.0f ? distancia / (velocidad * kUnidadesPorSegundo) : 0.0;
    }

    // Into the area at its resting place, then 90 units lower.
    void CanvasCard(engine::Node& area);
    // A normal flight to the area (a new one during a flight retargets it).
    void MoveToCanvas(engine::Node& area);
    // The local player's card: a normal flight when the player must act, otherwise back into the
    // hand at once with the card-in-flight lock lowered. Nothing when the card is not mia.
    void MoveMyCardToCanvas(engine::Node& area);
    // The local player's card: a forced flight (ends only at distance 0). Nothing when not mia.
    void MoveMyCardToCanvasForzar(engine::Node& area);
    // The local player's card: back into the hand at once, no flight and no call to the
    // controller. Nothing when not mia.
    void VolverALaMano();
    // Into the area at once, as a landing puts it (a game rebuilt without its flights).
    void PonerEn(engine::Node& area) { aterrizar(area); }
    // velocidad and lentitud x kLentitud.
    void DisminuirVelocidad();
    bool EnVuelo() const { return moving || movingForzado; }

    // The online client when the table handed one, otherwise the offline host; null when neither.
    ControladorMesa* controlador() const;

    void awake() override;
    void start() override;
    void update() override;
    void onPointerDown(engine::PointerEvent& e) override;
    void onPointerUp(engine::PointerEvent& e) override;
    void onBeginDrag(engine::PointerEvent& e) override;
    void onDrag(engine::PointerEvent& e) override;
    void onEndDrag(engine::PointerEvent& e) override;

private:
    void buscar();  // the two areas, when not known yet
    void empezarVuelo(engine::Node& area, bool forzado);
    void aterrizar(engine::Node& area);
    void alMainCanvas();
    void alaMano();
    bool esMia() const;
    static bool esCante(const engine::Node& n);
    bool arrastrable() const;

    int indiceMano_ = -1;  // slot it left in the local hand, to come back to the same place
    // Where the flight began, to turn and scale the card smoothly on the way.
    float distanciaInicio_ = 0.0f;
    float rotacionInicio_ = 0.0f;
    engine::Vec2 escalaInicio_{1.0f, 1.0f};
};

}  // namespace tapete
