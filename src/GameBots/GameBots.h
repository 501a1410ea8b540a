#pragma once
// The offline table: a match of the local player (seat 0) against three computer players,
// played on the device. The host shuffles and deals, runs the bidding, judges the local
// player's cards, orders the turns, scores, and drives the table view and the card pieces.
// It is the behaviour of the screen template "GameBots", open as "GameBots(Clone)".
//
// The game itself is a Juego::EstadoPartida: every bid, card and song is applied to it, and the
// hand, the trump, the turn and the result are read from it; the host animates what it accepts.
// The fields below that the game also holds (mano, apuestaencurso, bazas, ronda, the piles ...)
// are copied from it at the step where the table shows them.
// The computer players answer only through the queue (FIFOCartaMandadaCliente, CantarBots);
// the per-frame driver starts at most one queued event per frame, and none while `runevent`.
// Observers (autoplay, tests) follow the game's public events through `eventos`.
// Without a table view the host runs unchanged: view effects do nothing and every flight lands
// at once, so a whole match plays with no scene (the local player acts through Apostar,
// JugarCarta and Cantar).
#include <array>
#include <deque>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "CanvasJugar/EmpezarBots.h"
#include "CanvasMain/DataPlayer.h"
#include "GameBots/Bot.h"
#include "GameBots/PensarEnFrames.h"
#include "GameBots/CartaBaraja.h"
#include "Juego/EstadoPartida.h"
#include "Reglas/Baraja.h"
#include "Reglas/Baza.h"
#include "Reglas/Resultado.h"
#include "Scripts/ControladorMesa.h"
#include "engine/Behaviour.h"
#include "engine/Node.h"
#include "engine/Routine.h"
#include "engine/Signal.h"
#include "platform/Random.h"
#include "platform/SettingsStore.h"

namespace tapete {

class CustomImageCard;
class VistaMesa;
namespace platform {
class AnunciosPatrocinados;
class Trace;
}

// An entry of the host's queue: "CartaMandadaCliente" (a computer player plays the card) or
// "CantarBots" (a computer player sings).
struct CartaEchadaEvent {
    std::string eventname;
    CartaEchada cartaechada;

    CartaEchadaEvent(std::string eventname, CartaEchada cartaechada)
        : eventname(std::move(eventname)), cartaechada(std::move(cartaechada)) {}
};

// The public events of the table, as they happen at the host.
struct EventosMesaBots {
    // A new game is dealt: the local player's five cards in the order dealt, the face-up card,
    // the mano and the games of the local team.
    engine::Signal<const std::array<CartaBaraja, 5>&, CartaBaraja, int, int> onDatosPartida;
    engine::Signal<int, int> onApuesta;     // seat, bid (when shown)
    engine::Signal<int, int> onFinApuesta;  // declarer, contract
    engine::Signal<const CartaEchada&> onCartaJugada;  // every card, the local player's included
    engine::Signal<const CartaEchada&> onCante;        // every song, when it is sung
    engine::Signal<int> onRecogerMano;                 // winner of a trick
    engine::Signal<std::string_view> onFinPartida;     // winner ("Rojo"/"Azul") of a match
};

class GameBots final : public engine::Behaviour, public ControladorMesaComun, public AnfitrionBots {
public:
    static constexpr std::string_view kTemplate = kPlantillaMesaBots;  // the play screen opens it by this name
    static constexpr std::string_view kNombre = "GameBots(Clone)";
    static constexpr std::string_view kPlantillaConfirmarSalir = "ConfirmarSalir";

    // --- screen configuration
    // The computer players' display names, seats 1, 2, 3.
    std::array<std::string, 3> nombresbots{"Chispa", "Trébol", "Nube"};
    // Shown for the local player while no nick is stored.
    static constexpr std::string_view kNombreSinNick = "Tú";
    // The screen opened on leaving; empty: the play screen "CanvasJugar" when it exists, else
    // the main menu "CanvasMain".
    std::string MostrarMesas;

    // --- host state
    std::vector<std::unique_ptr<Bot>> bot;  // seats 1, 2, 3
    DataPlayer yo;
    Reglas::Baraja baraja{};
    std::array<engine::NodeRef, 20> allcards;
    std::vector<engine::NodeRef> mycards;
    std::vector<engine::NodeRef> tablecards;
    std::vector<Reglas::EntradaPila> cartasrojo, cartasazul;
    int mano = -1;
    int carddead = 0;
    int apuestaencurso = 1;
    int jugadorapuesta = 0;
    int jugadorencurso = 0;
    int ronda = 0;
    std::array<int, 4> bazas{};
    int juegosequiporojo = 0;
    int juegosequipoazul = 0;
    int njuegosganar = 11;
    int misjuegosganados = 0;
    bool puedocantar = false;
    std::vector<Reglas::Palo> palos;
    std::vector<Reglas::Palo> paloscantados;
    int myapuesta = 0;
    int partidasjugadas = 0;
    std::array<std::string, 4> nombrejugadores, avatarjugadores;
    std::array<int, 4> sexojugadores{};
    std::deque<CartaEchadaEvent> fifoevent;
    bool recogiendocartas = false;
    int nrecogercartas = 0;
    bool var_revancha = false;

    EventosMesaBots eventos;

    // --- table controller (bid panel, song buttons, rematch panel, exit confirmation, card pieces)
    bool EsOnline() const override { return false; }
    void Apostar(int a) override;
    void Cantar(int v) override;
    void Revancha() override;
    void AbandonarMesa() override;
    void EndMoveCard() override;
    // myhand is also up while the local player bids; a card waits for the game's card turn.
    bool PuedoJugarCarta() const override;
    std::vector<Reglas::Carta> CartasPosibles() const override;

    // --- answers of the computer players
    void FIFOCartaMandadaCliente(const CartaEchada& carta) override;
    void CantarBots(const CartaEchada& cante) override;

    // --- steps of the game (public so tests and tools can read where the table is)
    void DeadCard();
    void HandheldDatosJugadores();
    void HandheldDatosPartida();
    void HandheldPedirApuesta(int m);
    // A computer player's bid, once it has made it.
    void ApuestaDeBot(int m, int b);
    void HandheldFinApuesta(int j, int c);
    void HandheldManoCliente();
    // A play the game has accepted: its picture, the computer players, the next turn or the trick.
    void HandheldCartaMandadaCliente(const CartaEchada& e);
    // The local player plays `c` (the landing of a dropped card, or a table with no view): the
    // game judges it; refused, the error display shows why and nothing else changes.
    Juego::Respuesta JugarCarta(CartaBaraja c);
    void GrabarEstadisticas(std::string_view ColorGanador);
    void MostarError(std::string_view texto);
    bool ComprobarCante(Reglas::Palo palo) const;

    // The game being played (nullptr before the first deal) and the match.
    const Juego::EstadoJuego* Estado() const { return juego_; }
    const Juego::EstadoPartida& Partida() const { return partida_; }
    // The trump suit of the game.
    Reglas::Palo PaloTriunfo() const;
    // The local player's hand as cards, in the order dealt.
    std::vector<CartaBaraja> CartasMias() const;
    // The cards of the trick so far, in play order.
    std::span<const Reglas::Jugada> BazaEnCurso() const;
    // The bidding has ended and the five tricks are being played.
    bool Jugando() const { return jugando_; }
    // The bid panel waits for the local player.
    bool EsperandoApuesta() const { return esperandoApuesta_; }
    // The exit confirmation is open.
    bool ConfirmacionAbierta() const;

    VistaMesa* vista() const { return vista_; }

    void start() override;
    void update() override;

private:
    void Creacion();
    void ComienzoPartida();
    void DecirABots(const CartaEchada& e);
    void PuntuarJuego();
    // A computer player's queued card, put to the game first.
    void JugadaDeBot(const CartaEchada& e);
    // Copies what the game holds into the host's own fields after a trick or a song.
    void CopiarPilas();
    platform::AnunciosPatrocinados* Anuncios() const;

    engine::Routine HandheldMostrarApuesta(int j, int b);
    engine::Routine HandheldGanadorManoCliente(int g);
    engine::Routine HandheldCante(CartaEchada e);
    engine::Routine Cantar2(int v);
    engine::Routine HandheldGanadorJuegoCliente(Reglas::Equipo ganador, std::array<int, 2> puntos);

    // A rules-side random source over the app's.
    class Azar final : public Reglas::FuenteAzar {
    public:
        explicit Azar(platform::RandomSource*& r) : r_(r) {}
        int Rango(int desde, int hasta) override { return r_->range(desde, hasta); }

    private:
        platform::RandomSource*& r_;
    };

    VistaMesa* vista_ = nullptr;
    PensarEnFrames pensar_;  // an expert's decision, thought over frames
    platform::SettingsStore* store_ = nullptr;
    platform::RandomSource* random_ = nullptr;
    platform::Trace* trace_ = nullptr;
    // Used when the world has no app services (a bare view in a tool).
    std::unique_ptr<platform::SettingsStore> storePropio_;
    std::unique_ptr<platform::RandomSource> randomPropio_;
    Azar azar_{random_};
    engine::NodeRef publicidad_;
    engine::NodeRef confirmarSalir_;
    Juego::EstadoPartida partida_{Reglas::kJuegosGanarOffline,
                                  {Juego::Control::persona, Juego::Control::computadora,
                                   Juego::Control::computadora, Juego::Control::computadora}};
    Juego::EstadoJuego* juego_ = nullptr;
    bool jugando_ = false;
    bool esperandoApuesta_ = false;
};

// Registers the template "GameBots": the table view with the host (and autoplay) on it.
void registerGameBotsTemplate(engine::World& world);

}  // namespace tapete
