#pragma once
// The main menu screen: template "CanvasMain", open as "CanvasMain(Clone)".
// Each entry is a button named for its action under "Menu". An entry is offered only when the
// screens it leads to are registered templates, so the menu grows as screens are added.
// Popups open inside "Cortinilla", the dimming layer over the menu, and close with the menu.
#include <cstdint>
#include <string>
#include <string_view>

#include "engine/Behaviour.h"
#include "engine/Node.h"
#include "engine/World.h"

namespace tapete {

class IndicadorConexion;

class MainController : public engine::Behaviour {
public:
    static constexpr std::string_view kTemplate = "CanvasMain";
    // Seconds since the connection to the table was lost within which the menu offers to go back.
    static constexpr std::int64_t tiempomaximoreconexion = 360;

    // The templates the actions open.
    std::string GameController = "GameController";
    std::string CanvasNick = "CanvasNick";
    std::string CanvasEstadisticas = "CanvasEstadisticas";
    std::string Reconexion = "ConfirmarReconectar";
    std::string JugarPopUp = "Jugar";
    std::string NivelBotsPopUp = "NivelBots";  // how the computer players play, asked first
    std::string JOnLine = "CanvasMesas";
    std::string JBots = "GameBots";
    std::string RPopUp = "RankingMG";
    std::string RMensual = "CanvasRankingMes";
    std::string RGanadores = "CanvasRankingGanadores";
    // Held, opened by no action of the menu.
    std::string CanvasJugar = "CanvasJugar";
    std::string CanvasRanking = "CanvasRanking";

    // The dimming layer: inactive while no popup is open; its first child is its own veil,
    // every further child a popup.
    engine::Node* Cortinilla = nullptr;
    // The reconnection offer while it is open.
    engine::NodeRef reconexion;
    // Shows while the server cannot be reached; the online entry's message.
    IndicadorConexion* conexion = nullptr;

    // Offers to go back to the online table when the stored "HoraConexion" is recent.
    void start() override;
    // The Back key closes the first popup.
    void update() override;

    void Jugar();
    void JugarOnLine();
    void JugarBots();
    void Perfil();
    void Estadisticas();
    void Ranking();
    void RankingMensual();
    void RankingGanadores();
    void SiReconexion();
    void NoReconexion();
    // Ends the app.
    void Salir();

    // What the Back key does: closes the popup in the layer's second place and hides the layer;
    // nothing when no popup is open.
    void CerrarPopUp();
    // Popups open in the dimming layer now.
    std::size_t popupsAbiertos() const;
    // Whether a screen of that template can be opened.
    bool Ofrece(std::string_view plantilla) const;

private:
    engine::Node* AbrirPopUp(const std::string& plantilla);
    // Opens the screen and closes the menu; a missing template is logged and changes nothing.
    void AbrirPantalla(const std::string& plantilla);
};

// Registers the template "CanvasMain".
void registerCanvasMainTemplate(engine::World& world);

}  // namespace tapete
