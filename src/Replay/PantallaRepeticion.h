#pragma once
// `tapete --replay FILE`: the trace's game events on the table view. Right arrow the next event,
// left arrow back, space plays on at the offline table's pace. Each step rebuilds the table from the start,
// so back then forward shows the same table.
#include <vector>

#include "Replay/Repeticion.h"
#include "engine/Behaviour.h"
#include "engine/Routine.h"
#include "engine/World.h"

namespace tapete {

class VistaMesa;

class PantallaRepeticion : public engine::Behaviour {
public:
    static constexpr const char* kTemplate = "Repeticion";
    // The steps the screen shows; set before it opens.
    static void Preparar(std::vector<repeticion::Paso> pasos);

    void start() override;
    void onDestroy() override;
    std::size_t paso() const { return paso_; }
    void IrA(std::size_t k);

private:
    engine::Routine reproducir();
    repeticion::Vuelos vuelos() const;
    void mostrar(const repeticion::Mesa& m);

    VistaMesa* vista_ = nullptr;
    std::size_t paso_ = 0;
    bool reproduciendo_ = false;
    bool navegacionAntes_ = true;
    engine::Subscription teclas_;
};

void registerRepeticionTemplate(engine::World& world);

}  // namespace tapete
