#pragma once
// The statistics screen, template "CanvasEstadisticas", open as "CanvasEstadisticas(Clone)": the
// eight counters of the store as four rows (matches, "Solo", "Varnela", "Quintola") of played,
// won, won %, lost and lost %. `Reset` asks with one "ConfirmarReset" dialog placed on the screen;
// the figures are read again once the dialog has closed, whatever the answer.
#include <cstdint>
#include <string>
#include <string_view>

#include "engine/Behaviour.h"
#include "engine/Node.h"
#include "engine/World.h"

namespace tapete {

// "(" + part x 100 / played, in single precision, to the nearest whole number (a half to the
// even one) + "%)"; "(0%)" when nothing was played.
std::string PorcentajeTexto(std::int64_t parte, std::int64_t jugadas);

class ControllerEstadisticas : public engine::Behaviour {
public:
    static constexpr std::string_view kTemplate = "CanvasEstadisticas";

    std::string CanvasMain = "CanvasMain";
    engine::Node* CanvasEstadisticas = nullptr;  // the screen; the dialog goes on it
    engine::Node* PJ = nullptr;
    engine::Node* PG = nullptr;
    engine::Node* PG100 = nullptr;
    engine::Node* PP = nullptr;
    engine::Node* PP100 = nullptr;
    engine::Node* SJ = nullptr;
    engine::Node* SG = nullptr;
    engine::Node* SG100 = nullptr;
    engine::Node* SP = nullptr;
    engine::Node* SP100 = nullptr;
    engine::Node* VJ = nullptr;
    engine::Node* VG = nullptr;
    engine::Node* VG100 = nullptr;
    engine::Node* VP = nullptr;
    engine::Node* VP100 = nullptr;
    engine::Node* QJ = nullptr;
    engine::Node* QG = nullptr;
    engine::Node* QG100 = nullptr;
    engine::Node* QP = nullptr;
    engine::Node* QP100 = nullptr;
    std::string ConfirmarReset = "ConfirmarReset";
    engine::NodeRef confirmar_reset;
    bool recargar = false;

    void start() override;
    void update() override;

    void Reset();
    void Salir();

    // Reads the counters and fills the twenty figures.
    void Recargar();
};

void registerCanvasEstadisticasTemplate(engine::World& world);

}  // namespace tapete
