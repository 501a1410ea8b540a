#pragma once
// The table view shared by the offline host and the online client: every named element of a
// table screen and the operations the hosts perform on them. BuildTableView(root) creates the
// elements under a screen's root and attaches the VistaMesa behaviour to it; a host then gets it
// with root.getBehaviour<VistaMesa>().
//
// Seats are the table's own seats (0-3). Operations "by seat" map them with myposicion
// (setMyposicion, default 0); those "by position" / "by panel" take screen positions and panel
// numbers directly (AsientosMesa.h).
#include <array>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "Reglas/Carta.h"
#include "Reglas/Mesa.h"
#include "engine/Behaviour.h"
#include "engine/Button.h"
#include "engine/Node.h"
#include "engine/Routine.h"
#include "engine/Types.h"
#include "engine/World.h"

namespace tapete {

class Card;
class CustomImageCard;
class ControladorMesa;

// Node names of the elements (the given element names; areas numbered by position / panel).
namespace nombresmesa {
inline constexpr const char* kMainCanvas = "CanvasJuego";
inline constexpr const char* kPrimerPlano = "canvasprimerplano";
inline constexpr const char* kUltimaBaza = "ultimabaza";          // the last trick, while asked for
inline constexpr const char* kUltimaCarta = "UltimaCarta";        // + position 0..3, under it
inline constexpr const char* kPlayer = "CanvasPlayer";            // + position 0..3
inline constexpr const char* kCard = "CanvasCard";                // + position 0..3
inline constexpr const char* kWin = "CanvasWin";                  // + position 0..3
inline constexpr const char* kDatosJugador = "CanvasDatosJugador";  // + panel 0..3
// Children of a player panel, in drawing order.
inline constexpr const char* kMarco = "Marco";
inline constexpr const char* kFondo = "Fondo";
inline constexpr const char* kNombre = "Nombre";
inline constexpr const char* kApuesta = "Apuesta";          // the bid bubble ...
inline constexpr const char* kApuestaTexto = "Texto";       // ... holding one text
inline constexpr const char* kAvatar = "Avatar";
inline constexpr const char* kTapete = "CanvasTapete";      // drop zone over the local trick area
inline constexpr const char* kPinte = "pinte";
inline constexpr const char* kHandplayer = "handplayer";
inline constexpr const char* kFondoHandplayer = "fondohandplayer";
inline constexpr const char* kJuegosRojos = "juegosrojos";
inline constexpr const char* kJuegosAzules = "juegosazules";
inline constexpr const char* kRojos = "rojos";
inline constexpr const char* kAzules = "azules";
inline constexpr const char* kNoticias = "noticias";
inline constexpr const char* kPanelApuesta = "panelapuesta";
inline constexpr const char* kBotonQuintola = "Quintola";   // under panelapuesta
inline constexpr const char* kBotonVarnela = "Varnela";
inline constexpr const char* kBotonSolo = "Solo";
inline constexpr const char* kBotonPaso = "Paso";
inline constexpr const char* kCantar20 = "Cantar20";
inline constexpr const char* kCantar40 = "Cantar40";
inline constexpr const char* kBarraTiempo = "barratiempo";
inline constexpr const char* kCanvasError = "canvaserror";
inline constexpr const char* kCanvasErrorTexto = "Texto";
inline constexpr const char* kMainFinJuego = "mainfinjuego";
inline constexpr const char* kFondoGanador = "fondoganador";
inline constexpr const char* kTextoGanador = "textoganador";
inline constexpr const char* kPuntosBazasRojos = "puntosbazasrojos";
inline constexpr const char* kPuntosBazasAzules = "puntosbazasazules";
inline constexpr const char* kPuntosOBazasRojos = "puntos_o_bazasrojos";
inline constexpr const char* kPuntosOBazasAzules = "puntos_o_bazasazules";
inline constexpr const char* kCanvasFin = "canvasfin";
inline constexpr const char* kCanvasFinImagen = "Imagen";
inline constexpr const char* kCanvasFin2 = "canvasfin2";
inline constexpr const char* kBotonRevancha = "Revancha";   // under canvasfin2
inline constexpr const char* kBotonSalir = "Salir";         // under canvasfin2
// Templates registered by BuildTableView (once per world).
inline constexpr const char* kPlantillaCarta = "Card";      // cardmodel
inline constexpr const char* kPlantillaVoz = "SonidoVoz";
}  // namespace nombresmesa

// The steps of a game as a table shows them. Both tables (and any other source) drive the view
// through the same operations, each of which is one of these steps.
enum class PasoMesa : std::uint8_t { reparto, apuesta, contrato, carta, cante, baza, resultado, finPartida };

class VistaMesa : public engine::Behaviour {
public:
    // --- seat mapping
    int myposicion() const { return myposicion_; }
    void setMyposicion(int m) { myposicion_ = ((m % 4) + 4) % 4; }
    int PosicionDeAsiento(int asiento) const;  // (s - myposicion + 4) mod 4
    int PanelDeAsiento(int asiento) const;     // (s - myposicion + 3) mod 4

    // --- elements
    engine::Node* maincanvas() const { return maincanvas_.get(); }
    engine::Node* canvasprimerplano() const { return primerplano_.get(); }
    engine::Node* canvasplayer(int posicion) const;
    engine::Node* canvascard(int posicion) const;
    engine::Node* canvaswin(int posicion) const;
    engine::Node* canvasdatosjugador(int panel) const;
    engine::Node* canvastapete() const { return tapete_.get(); }
    CustomImageCard* pinte() const;
    engine::Node* pinteNode() const { return pinte_.get(); }
    // The trump slot before the trump is turned: no card, picture 49.
    void VaciarPinte();
    engine::Node* panelapuesta() const { return panelapuesta_.get(); }
    // 1 (the pass control), 2, 4 or 5; null for anything else.
    engine::Button* botonApuesta(int apuesta) const;
    // 20 or 40.
    engine::Button* botonCantar(int valor) const;
    engine::Button* botonRevancha() const;
    engine::Button* botonSalir() const;
    engine::Node* barratiempo() const { return barratiempo_.get(); }
    engine::Node* canvaserror() const { return canvaserror_.get(); }
    engine::Node* mainfinjuego() const { return mainfinjuego_.get(); }
    engine::Node* canvasfin() const { return canvasfin_.get(); }
    engine::Node* canvasfin2() const { return canvasfin2_.get(); }
    // The card template every card picture is made from (shows the back).
    static constexpr const char* cardmodel() { return nombresmesa::kPlantillaCarta; }

    // A new card picture from cardmodel under `parent` (null: the main area), back showing,
    // mia false, its piece wired to this table (areas and controller); its CustomImageCard. Null
    // if the template is missing.
    CustomImageCard* CrearCarta(engine::Node* parent = nullptr);

    // --- player panels
    // Name and avatar on the seat's panel: "AvataresBlack" picture `avatar` for 0..143,
    // "Anonimo" otherwise.
    void SetJugador(int asiento, const std::string& nombre, int avatar);
    void SetNombre(int asiento, const std::string& nombre);
    void SetAvatar(int asiento, int avatar);
    // Any single picture on the avatar ("quetion", "Robot" at the online table).
    void SetAvatarImagen(int asiento, const std::string& hoja, int sprite = 0);
    // Frames and backgrounds by team: panels 3 and 1 (the local team) red when myposicion is even.
    void ColorearPaneles();

    // --- bid bubbles (by seat)
    void MostrarApuesta(int asiento, std::string_view texto);
    void OcultarApuesta(int asiento);  // emptied and hidden
    void OcultarApuestas();
    std::string TextoApuesta(int asiento) const;
    bool ApuestaVisible(int asiento) const;

    // --- hand areas (by screen position)
    void MostrarMano(int posicion, bool visible);
    void MostrarManos();  // all four
    bool ManoVisible(int posicion) const;

    // --- texts
    void SetNoticias(std::string_view texto);
    std::string noticias() const;
    void SetHandplayer(std::string_view nombre);
    std::string handplayer() const;
    void SetFondoHandplayer(engine::Color color);
    engine::Color fondohandplayer() const;
    // Both team boards, in decimal.
    void SetJuegos(int rojos, int azules);
    std::string juegosrojos() const;
    std::string juegosazules() const;
    // With myposicion odd, the Rojo board (and its caption) and the Azul board change places so
    // the local team's board is the left one; done once: a second call changes nothing.
    void ColocarMarcadores();
    bool MarcadoresCambiados() const { return marcadoresCambiados_; }

    // --- time bar
    void SetBarraTiempo(float valor, engine::Color relleno);
    float BarraTiempoValor() const;
    engine::Color BarraTiempoColor() const;

    // --- error display: shows the text; each call hides the panel after its own 2.5 s.
    void MostarError(std::string_view texto);
    std::string TextoError() const;
    bool ErrorVisible() const;

    // --- result panel: "Ganador: Rojos" / "Ganador: Azules" on the winner's colour, each team's
    // figure with the label "Bazas" (enBazas) or "Puntos".
    void MostrarResultado(Reglas::Equipo ganador, int cifraRojos, int cifraAzules, bool enBazas);
    void OcultarResultado();
    bool ResultadoVisible() const;

    // --- end of match: "Copa" when won, "crying-emoji" when lost.
    void MostrarFin(bool ganado);
    void OcultarFin();
    bool FinVisible() const;
    void MostrarRevancha(bool visible);
    bool RevanchaVisible() const;

    // --- bid panel: contract buttons enabled when offered for `necesidad` (games the local team
    // still lacks); a disabled one hides its image and label. The pass control always works.
    void MostrarPanelApuesta(int necesidad);
    void OcultarPanelApuesta();
    bool PanelApuestaVisible() const;
    bool ApuestaHabilitada(int apuesta) const;

    // --- song buttons: drawn able to act while a contract is played, unavailable during the deal,
    // the bidding and the result. They take presses either way: the host's refusal still shows.
    void MostrarCantesPosibles(bool posibles);

    // --- keyboard: keys 1-5 pick the card in that place of the local hand (the rest dim), Enter
    // plays it through the drop area over the trick area, as a drag onto it does.
    void ElegirCarta(int lugar);  // 0-based; a place with no card picks nothing
    // --- the cards the rules refuse: at the local player's card turn, drawn dimmed (the
    // controller's CartasPosibles), unless the player turned it off (storedkey::MostrarJugables).
    bool CartaAtenuada(const engine::Node& carta) const;
    void update() override;
    engine::Node* cartaElegida() const { return elegida_.get(); }
    void JugarCartaElegida();

    // --- last trick: the host calls RecordarBaza as it starts collecting a trick (the four trick
    // areas still hold it). While a pile is pressed or L is held it shows in the middle, faded,
    // each card at its player's place. A new game forgets it.
    void RecordarBaza();
    void MostrarUltimaBaza(bool visible);
    bool UltimaBazaVisible() const;
    engine::Node* ultimabaza() const { return ultimabaza_.get(); }

    void start() override;
    void onDestroy() override;

    // --- voice: the clip ("paso", "solo", "varnela", "quintola", "las40", "oros20" ...) in
    // voice 0 or 1 (anything else plays voice 0), as a sound object that removes itself.
    void ReproducirVoz(std::string_view clip, int voz);
    // The voice clips' names: a bid, and a song (the 40 in trumps, else the suit's 20).
    static std::string_view ClipDeApuesta(int apuesta);
    static std::string ClipDeCante(Reglas::Palo palo, Reglas::Palo triunfo);

    // --- end of a game: every card picture out of the four hand areas and the four piles.
    void QuitarCartas();
    // Every card picture out of the four trick areas (a table laid out anew).
    void VaciarBazas();

    // --- the steps both tables show alike, in the order a game shows them (Pasos()).
    // A deal: while the game is laid out, the dealer label empty on grey, no news.
    void LimpiarRepartidor();
    // The dealer's name on the dealer label, in the dealer's team colour.
    void MostrarRepartidor(int asiento, const std::string& nombre);
    // The trump card face up in its slot.
    void DescubrirPinte(std::string palo, std::string figura, int valor);
    // A card of the deal flies to the hand area at screen position `posicion` (its `jugador`
    // from now on); false when nothing flies.
    bool VolarAMano(CustomImageCard& carta, int posicion);
    // A seat's bid: its bubble, the partner's hand hidden for a contract, the bid said in `voz`.
    void AnunciarApuesta(int asiento, int apuesta, int voz);
    // The same, silent: a bid as the table shows it (a game rebuilt).
    void PonerApuesta(int asiento, int apuesta);
    // The bidding is over: the game's cards fly slower, the pass bubbles go, the song buttons act.
    void FinDeApuestas(std::span<const engine::NodeRef> cartas);
    // A card played by `asiento`: its face up and, with `volar`, its flight to the seat's trick
    // area (the local player's own card may lie there already). True when it flies.
    bool JugarCarta(CustomImageCard& carta, int asiento, bool volar = true);
    // The local player's card lying in its trick area; null when none.
    CustomImageCard* CartaEnMiBaza() const;
    // A refused card flies back to the local hand after a moment.
    void DevolverALaMano(CustomImageCard& carta);
    // The trick is remembered (RecordarBaza) and its cards fly to the winner's pile; how many fly.
    int RecogerBaza(int ganador);
    // A song card (the suit's song picture, worth `valor`) in the main area, back showing, slowed.
    CustomImageCard* CrearCartaCante(Reglas::Palo palo, int valor);
    // A song as it is sung: its card face up in the main area, said in `voz`. Null without a card.
    CustomImageCard* MostrarCante(Reglas::Palo palo, int valor, Reglas::Palo triunfo, int voz);
    // The news of another seat's song: " Canta las 40." or " Canta las 20 en <palo>.".
    void NoticiaCante(Reglas::Palo palo, Reglas::Palo triunfo);
    // The song card to its singer's hand area; false when nothing flies.
    bool GuardarCante(const engine::NodeRef& carta, int asiento);
    // A game's result: the panel with the figures the contract counts (tricks or points), the
    // table cleared, every hand area shown, the games on the boards.
    void MostrarResultadoJuego(Reglas::Equipo ganador, int contrato, std::array<int, 2> puntos,
                               std::array<int, 4> bazas, std::array<int, 2> juegos);
    // The end of the match: MostrarFin and the news "Ganaste !!!" or "Perdiste".
    void MostrarFinPartida(bool ganado);
    // Every step shown since the table opened, in order.
    const std::vector<PasoMesa>& Pasos() const { return pasos_; }

    // The table's controller, handed once when the table is built: the buttons, the drop area
    // over the trick area and every card made by CrearCarta (and any already made) call it. The
    // online client and the offline host take their own slots; the online one is preferred.
    void SetControlador(ControladorMesa& c);
    // The online client when handed, otherwise the offline host; null when none.
    ControladorMesa* controlador() const;

private:
    friend VistaMesa& BuildTableView(engine::Node& root);
    engine::Routine ocultarError();
    engine::Routine devolver(engine::NodeRef carta);
    void tecla(engine::Key k);
    void pulsado(engine::Vec2 p);
    void marcarElegida();
    bool rechazada(const engine::Node& carta) const;
    void pintarUltimaBaza();
    void equipar(Card& carta) const;
    void vaciar(engine::Node* area) const;

    ControladorMesa* controladorOnline_ = nullptr;
    ControladorMesa* controladorBots_ = nullptr;

    int myposicion_ = 0;
    bool marcadoresCambiados_ = false;
    engine::NodeRef maincanvas_, primerplano_, tapete_, pinte_, panelapuesta_, barratiempo_;
    engine::NodeRef canvasplayer_[4], canvascard_[4], canvaswin_[4], datosjugador_[4];
    engine::NodeRef handplayer_, fondohandplayer_, juegosrojos_, juegosazules_, rojos_, azules_;
    engine::NodeRef noticias_, canvaserror_, mainfinjuego_, canvasfin_, canvasfin2_;
    engine::NodeRef fondoganador_, textoganador_;
    engine::NodeRef puntosbazas_[2], puntosobazas_[2];  // [0] Rojo, [1] Azul
    engine::NodeRef botones_[6];  // by bid value (0, 3 unused)
    engine::NodeRef cantar20_, cantar40_, revancha_, salir_;
    engine::NodeRef elegida_, ultimabaza_;
    std::optional<engine::Image> ultimas_[4];  // the last trick's faces, by position
    std::array<int, 4> apuestas_{};  // by panel: the bid its bubble shows (PonerApuesta), 0 none
    std::vector<PasoMesa> pasos_;
    bool verPorTecla_ = false;
    bool verPorPila_ = false;
    std::optional<std::vector<Reglas::Carta>> posibles_;  // at the local card turn, when shown
    engine::Subscription teclas_, sueltas_, pulsaciones_, liberaciones_;
};

// Builds every element of a table screen under `root` (sized 1280 x 720 at the screen centre),
// registers the card, card-sound and voice templates when the world lacks them, and attaches
// the VistaMesa behaviour (and the drop areas) to the elements. The buttons call the screen's
// table controller.
VistaMesa& BuildTableView(engine::Node& root);

// The card, card-sound and voice templates (BuildTableView calls it).
void registerTableTemplates(engine::World& world);

}  // namespace tapete
