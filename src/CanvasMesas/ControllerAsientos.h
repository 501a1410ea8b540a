#pragma once
// The lobby, template "CanvasMesas", open as "CanvasMesas(Clone)": the 35 online tables and their
// seats as the server last listed them. Opening it gives up any table the player still had, asks
// for the list once ("ShowMesas") and redraws every table on each "Mesas", and the tables named
// in each "MesasCambiadas" (only what changed since). A free seat, or the
// player's own seat (same nick), is taken by storing "Mesa" and "Asiento" and opening the online
// table; the server decides there whether the seat is really granted.
//
// The view: "Mesas" is a scroll list whose content holds the panels "Canvas1" to "Canvas35".
// A panel's children by position: the seat buttons of seats 0 to 3 (a coloured background and a
// label as first child), the title, the score of team Rojo, the separator, the score of team Azul,
// the number watching ("3 mirando"). "Mesa privada" in the bar opens the card "Privada".
// The panels grow when the window is small, so their texts stay readable; the list then scrolls.
// Until the first list arrives the tables are hidden and "Cargando" says why. When the connection
// is lost the tables are hidden again and "Cargando" says there is no connection (the supervisor
// tries again in the background); once it is back the list is asked for again.
#include <optional>
#include <string>
#include <string_view>

#include "GameOnLine/Mensajes.h"
#include "engine/Behaviour.h"
#include "engine/Node.h"
#include "engine/Types.h"
#include "engine/World.h"
#include "platform/socketio/Client.h"

namespace tapete {

class IndicadorConexion;

class ControllerAsientos final : public engine::Behaviour {
public:
    static constexpr std::string_view kTemplate = "CanvasMesas";
    static constexpr int kMesas = 35;
    static constexpr std::string_view kLibre = "LIBRE";
    static constexpr std::string_view kCargando = "Cargando las mesas…";
    static constexpr std::string_view kSinConexion = "Sin conexión con el servidor. Se sigue intentando…";

    // The screens it opens.
    std::string GameController = "GameController";
    std::string CanvasJugar = "CanvasJugar";

    // The seat colours: another player's seat of team Azul or Rojo; a free seat or the player's own.
    engine::Color miazul{};
    engine::Color mirojo{};
    engine::Color migris{};

    // The last table list received (none before the first).
    std::optional<GameOnLine::ListaMesas> asientos;

    void start() override;
    void update() override;  // follows the window's size and the connection
    void onDestroy() override;

    void HandleShowMesas(const sio::Json& payload);
    // Before the first whole list there is nothing to change: ignored.
    void HandleMesasCambiadas(const sio::Json& payload);
    // Table 1 to 35, seat 0 to 3.
    void Sentarse(int mesa, int asiento);
    void Salir();

    // The panel of table 1 to 35 (null outside that range).
    engine::Node* Panel(int mesa) const;

private:
    friend void registerCanvasMesasTemplate(engine::World& world);
    void Dibujar(int mesa, const GameOnLine::MesaLobby& t, const std::string& nick);
    // Places the panels for the current window: larger and fewer to a row when it is small.
    void Colocar();
    void AbrirPantalla(const std::string& plantilla);
    // Asks for the list on each connection, and says so while there is none.
    void SeguirConexion();
    void MostrarAviso(std::string_view texto);

    engine::Node* lista_ = nullptr;     // the scroll viewport "Mesas"
    engine::Node* contenido_ = nullptr;  // its content, holding the panels
    engine::Node* barra_ = nullptr;      // title and back control
    engine::Node* cargando_ = nullptr;
    class PanelPrivada* privada_ = nullptr;
    engine::NodeRef socketNode_;
    sio::Client::HandlerId mesasId_ = 0;
    sio::Client::HandlerId cambiadasId_ = 0;
    IndicadorConexion* conexion_ = nullptr;
    bool pedidas_ = false;      // "ShowMesas" sent on the connection open now
    bool sinConexion_ = false;  // the no-connection notice is shown
    float escalaColocada_ = 0.0f;
};

void registerCanvasMesasTemplate(engine::World& world);

}  // namespace tapete
