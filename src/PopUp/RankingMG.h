#pragma once
// The ranking chooser popup, template "RankingMG": `Mensual` and `Ganadores` are forwarded to
// the main menu; each is offered only when its ranking screen exists.
#include <string_view>

#include "engine/Behaviour.h"
#include "engine/World.h"

namespace tapete {

class MainController;

class RankingMG : public engine::Behaviour {
public:
    static constexpr std::string_view kTemplate = "RankingMG";

    MainController* menu = nullptr;  // found when the popup opens

    void awake() override;

    void Mensual();
    void Ganadores();
    // Closes the popup as the Back key does.
    void Volver();
};

void registerRankingMGTemplate(engine::World& world);

}  // namespace tapete
