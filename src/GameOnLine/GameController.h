#pragma once
// The online table: the controller of the screen "GameController(Clone)". It announces the
// player at the stored table ("Mesa", "Asiento"), queues the game events the server sends and
// replays them one at a time onto the shared table view and the card pieces, waiting while an
// animation runs or the local player has to act. It sends the local player's bids, cards and
// songs (checked first with the rules), runs the turn timer with its forced move, the start wait
// that asks the server to fill the free seats, and the rematch countdown. The server decides the
// rest. Chat messages are shown the moment they arrive, never queued.
#include <array>
#include <deque>
#include <string>
#include <string_view>
#include <vector>

#include "CanvasJugar/EmpezarBots.h"
#include "CanvasMain/DataPlayer.h"
#include "GameOnLine/Mensajes.h"
#include "Juego/VistaAsiento.h"
#include "Reglas/Carta.h"
#include "Ritmo/Pausas.h"
#include "Scripts/ControladorMesa.h"
#include "engine/Behaviour.h"
#include "engine/Node.h"
#include "engine/Routine.h"
#include "engine/Signal.h"
#include "platform/socketio/Client.h"

namespace tapete {

class CustomImageCard;
class VistaMesa;
namespace platform {
class SettingsStore;
class Clock;
class Trace;
}  // namespace platform

// An entry of the event queue: the event's name without "own ", and the event as received.
struct CardEvent {
    std::string eventname;
    sio::Event eventobj;
};

// Element names of the online table besides the shared view's.
namespace nombresonline {
inline constexpr const char* kCanvasPuntos = "canvaspuntos";  // texts "1" .. "5"
inline constexpr const char* kCanvasGameOver = "canvasgameover";
inline constexpr const char* kCuentaAtrasRevancha = "cuentaatrasrevancha";
inline constexpr const char* kPocoTiempo = "pocotiempo";      // template of the low-time warning
inline constexpr const char* kCanvasDesconectado = "canvasdesconectado";
inline constexpr const char* kMarcaMano = "Mano";             // the mano marker in a player panel
inline constexpr const char* kCanvasAutomatico = "CanvasAutomatico";  // the one-action panel
}  // namespace nombresonline

// What observers (autoplay, tests) learn as the table replays the server's events.
struct EventosMesaOnline {
    // Deal: the local five cards in deal order, the trump card, the mano, games of the local team.
    engine::Signal<const std::vector<Reglas::Carta>&, Reglas::Carta, int, int> onDatosPartida;
    engine::Signal<int, int> onApuesta;                       // seat, bid
    engine::Signal<int, int> onFinApuesta;                    // declarer, contract
    engine::Signal<int, Reglas::Carta> onCartaJugada;         // seat, card (the local one too)
    engine::Signal<int> onCante;                              // singer
    engine::Signal<int> onRecogerMano;                        // winner of a trick
};

class GameController final : public engine::Behaviour, public ControladorMesaComun {
public:
    static constexpr std::string_view kTemplate = kPlantillaMesaOnline;
    static constexpr std::string_view kNombre = "GameController(Clone)";
    static constexpr std::string_view kPlantillaConfirmarSalir = "ConfirmarSalir";
    static constexpr std::string_view kPlantillaAutomatico = nombresonline::kCanvasAutomatico;

    // --- screen configuration: the screen opened on leaving (the lobby when it exists).
    std::string MostrarMesas = "CanvasMesas";

    // --- client state
    DataPlayer yo;
    std::deque<CardEvent> fifoevent;
    bool vivo = false;
    bool jugando = false;
    double timestart = 0.0;
    double tiempoesperaempezarjugar = pausas::kEsperaEmpezar;
    std::string noticias_texto;
    double timestartmyhand = 0.0;
    double tiempoesperarmovimiento = pausas::kTurno;
    engine::NodeRef endtime;
    engine::NodeRef canvasautomaticoobject;
    bool esperandorevancha = false;
    double timestartrevancha = 0.0;
    double tiempoesperarevancha = pausas::kRevancha;
    bool var_revancha = false;
    engine::NodeRef confirmarsalirobject;
    GameOnLine::Json jugadores;
    std::array<int, 4> sexojugadores{};
    int mano = 0;
    int carddead = 0;
    int nrecogercartas = 0;
    int apuestaencurso = 1;
    int myapuesta = 0;
    int njuegosganar = 0;
    int misjuegosganados = 0;
    bool puedocantar = false;
    std::vector<Reglas::Palo> palos;
    std::vector<Reglas::Palo> paloscantados;
    std::array<engine::NodeRef, 20> allcards;
    std::vector<engine::NodeRef> mycards;
    std::vector<engine::NodeRef> tablecards;
    std::vector<GameOnLine::EntradaCarta> cards;
    int partidasjugadas = 0;

    EventosMesaOnline eventos;

    // --- table controller
    bool EsOnline() const override { return true; }
    void Apostar(int a) override;
    void Cantar(int v) override;
    void Revancha() override;
    void AbandonarMesa() override;
    void EndMoveCard() override;
    bool PuedoJugarCarta() const override { return myhand && !PanelApuestaAbierto(); }
    std::vector<Reglas::Carta> CartasPosibles() const override { return juego_.CartasPosibles(); }

    bool EcharCartaForzada(CustomImageCard& c);
    bool ComprobarCante(Reglas::Palo palo) const;
    void MostarError(std::string_view texto);

    // --- chat
    void NewMensajeChat();
    void HandheldMensajeChat(const GameOnLine::Json& payload);
    void PonerEmoji(const std::string& n);
    void EliminarEmojiUnicode();
    void ActivarDesactivarBoxChat();
    void ActivarDesactivarEmojiChat();
    void DesactivarEmojiChat();
    // The filtered chat input, what NewMensajeChat sends.
    const std::string& textochatemitido() const { return textochatemitido_; }

    // --- what tests and autoplay read
    VistaMesa* vista() const { return vista_; }
    // The game as the local seat knows it, from the server's events alone: the hand, the trick,
    // the trump, the turn, the bids and the songs are read here, never from the pictures.
    const Juego::VistaAsiento& VistaJuego() const { return juego_; }
    Reglas::Palo PaloTriunfo() const { return juego_.Triunfo(); }
    std::vector<Reglas::Carta> CartasMias() const;
    std::vector<Reglas::Carta> CartasMesa() const;
    bool PanelApuestaAbierto() const;
    bool ModoAutomatico() const { return static_cast<bool>(canvasautomaticoobject); }

    void awake() override;
    void start() override;
    void update() override;
    void onDestroy() override;

private:
    void Creacion();
    void ComienzoPartida();
    void Enlazar();
    void Desenlazar();
    void Encolar(const sio::Event& e);
    void Despachar(CardEvent ev);
    void MovimientoForzado();
    void AbrirAutomatico();
    void QuitarPocoTiempo();
    void Enviar(std::string_view nombre, const GameOnLine::Json& payload);
    void Enviar(std::string_view nombre);

    void HandheldUnidoMesa(const GameOnLine::Json& p);
    void HandheldMensajeError(const GameOnLine::Json& p);
    void HandheldDatosJugadores2(const GameOnLine::DatosJugadores& r);
    void HandheldComenzarPartida(const GameOnLine::Json& p);
    void HandheldDatosPartida(const GameOnLine::Json& p);
    void DeadCard();
    void HandheldDatosReconectarPartida(const GameOnLine::Json& p);
    void ReconstruirJuego(const GameOnLine::DatosReconectarPartida& m);
    void HandheldPedirApuesta(const GameOnLine::Json& p, std::string_view evento);
    void HandheldFinApuesta(const GameOnLine::Json& p);
    void HandheldManoCliente(const GameOnLine::Json& p, std::string_view evento);
    void HandheldCartaMandadaCliente(const GameOnLine::Json& p);
    void HandheldFinPartida(const GameOnLine::Json& p);

    engine::Routine RefusalThenLeave(std::string texto);
    engine::Routine HandheldMostrarApuesta(GameOnLine::MostrarApuesta m);
    engine::Routine HandheldGanadorManoCliente(std::int32_t g);
    engine::Routine HandheldCante(GameOnLine::CanteRecibido c);
    engine::Routine Cantar2(int v);
    engine::Routine HandheldGanadorJuegoCliente(GameOnLine::GanadorJuegoCliente r);
    engine::Routine FinDeMesa(GameOnLine::FinPartida f);

    // Panels, by seat, from a seat entry (a free seat shows "quetion").
    void PintarJugador(int asiento, const GameOnLine::EntradaJugador& e);
    void PintarYo();
    void RefrescarIdentidad();
    void MarcaMano(int panel, bool visible);
    void SetManoMarker();
    CustomImageCard* NuevaCarta(const GameOnLine::EntradaCarta& e);
    // The first picture of the game with these names; null when none.
    engine::NodeRef BuscarCarta(std::string_view palo, std::string_view figura) const;
    // The picture of a card the server reports played: the one with its face, or else the first
    // hidden picture dealt to its player, which takes that face. Null for a card of no picture.
    engine::NodeRef CartaJugada(const GameOnLine::CartaEchada& e);
    void QuitarDeMano(const engine::NodeRef& ref);
    // A card of the player's back into the local hand at its place, no flight.
    void VolverAMano(CustomImageCard& c);
    void ColocarEn(CustomImageCard& c, engine::Node& area);
    void BorrarCartasDelJuego();
    std::string NombreDe(int asiento) const;
    void SetText(const char* nombre, const std::string& texto);
    engine::Node* Elemento(std::string_view nombre) const;
    void EmitirCarta(const CustomImageCard& c);
    // Grows the history's box by the line just added and scrolls to the bottom.
    void MostrarUltimaLinea(const std::string& linea);

    VistaMesa* vista_ = nullptr;
    sio::Client* socket_ = nullptr;
    engine::NodeRef socketNode_;
    engine::NodeRef publicidad_;
    platform::SettingsStore* store_ = nullptr;
    platform::Clock* reloj_ = nullptr;
    platform::Trace* trace_ = nullptr;
    std::vector<sio::Client::HandlerId> enlaces_;
    std::string textochatemitido_;
    std::string historial_;
    int lineashistorial_ = 0;  // lines the history takes, as estimated
    Juego::VistaAsiento juego_;
};

// Registers the template "GameController": the shared table view with the online elements, the
// chat and the client on it.
void registerGameControllerTemplate(engine::World& world);

}  // namespace tapete
