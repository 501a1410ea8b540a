#pragma once
// The house-ad panel: the app's own full-screen ad, shown when no interstitial is ready. While it
// is open the game clock stands still (the ads controller stops it; the panel restarts it when it
// closes, however it closes). A countdown from 6 to 0 follows real time; the close button (tag
// "CerrarPubli") appears 7 s after the panel opened. Its other button opens a store page.
#include <string>
#include <string_view>

#include "Ritmo/Pausas.h"
#include "engine/Behaviour.h"
#include "engine/Node.h"
#include "engine/World.h"

namespace tapete {

class ResumeGame final : public engine::Behaviour {
public:
    static constexpr std::string_view kCerrarTag = "CerrarPubli";
    // The first number shown; 0 is shown too, and the close button comes a second later.
    static constexpr int kCuentaAtras = static_cast<int>(pausas::kAnuncio) - 1;

    engine::NodeRef cuentaatras;  // the countdown text, set by the template
    double timestart = 0.0;
    engine::NodeRef salirButton;
    bool mostarcuentaatras = true;
    engine::NodeRef cameramain;

    void start() override;
    void update() override;
    void onDestroy() override;

    void IrAPlayStore(const std::string& paquete);
    void Salir();

private:
    int mostrado_ = -1;  // the count on screen, so the text changes once a second
};

// With --autoplay, presses the panel's close button as soon as it is shown, as a person would
// (a pointer press and release over it), so automated runs go on past a house ad.
class CerrarPubliAutoplay final : public engine::Behaviour {
public:
    void start() override;
    void update() override;

private:
    bool activo_ = false;
    bool pulsado_ = false;
};

// The two panels, "ResumeGame1" and "ResumeGame2"; their buttons open the store page of `paquete`.
void registerResumeGameTemplates(engine::World& world, const std::string& paquete);

}  // namespace tapete
