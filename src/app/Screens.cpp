/*
 * Fills the world with the screen templates by calling the register function of each screen and
 * pop-up; App's constructor does this once, before run() checks that kFirstScreen has a template.
 */
#include "Screens.h"

#include "CanvasEstadisticas/ControllerEstadisticas.h"
#include "CanvasAutomatico/CanvasAutomatico.h"
#include "CanvasJugar/CanvasJugar.h"
#include "CanvasMain/MainController.h"
#include "CanvasMesas/ControllerAsientos.h"
#include "CanvasNick/CanvasNickNew.h"
#include "GameBots/GameBots.h"
#include "GameOnLine/GameController.h"
#include "PopUp/ConfirmarSalir.h"
#include "PopUp/ConfirmarReconectar.h"
#include "PopUp/Jugar.h"
#include "PopUp/NivelBots.h"
#include "PopUp/RankingMG.h"
#include "Ranking/Ranking.h"
#include "Reset/ConfirmarReset.h"
#include "CanvasReconexion/CanvasReconexion.h"

namespace tapete::app {

// Two registrations stay in App instead: the resume-game templates, which need the package id from
// the ad settings, and the replay template, added only when a trace was loaded.
void registerScreens(engine::World& world) {
    registerCanvasMainTemplate(world);
    registerJugarTemplate(world);
    registerNivelBotsTemplate(world);
    registerRankingMGTemplate(world);
    registerConfirmarReconectarTemplate(world);
    registerCanvasJugarTemplate(world);
    registerCanvasMesasTemplate(world);
    registerCanvasEstadisticasTemplate(world);
    registerCanvasNickTemplates(world);
    registerRankingTemplates(world);
    registerConfirmarResetTemplate(world);
    registerCanvasReconexionTemplate(world);
    registerGameBotsTemplate(world);
    registerGameControllerTemplate(world);
    registerCanvasAutomaticoTemplate(world);
    registerConfirmarSalirTemplate(world);
}

}  // namespace tapete::app
