#pragma once
// The two rankings the server keeps, shown as it sends them: the month's points, template
// "CanvasRankingMes" (`Ranking`), and the winners of past months, template
// "CanvasRankingGanadores" (`Ranking2`). Each asks once when it opens and appends one line per
// entry of every answer that arrives while it is open; neither sorts nor cuts what it gets.
//
// A line ("LineaRanking"): by position, 0 a background (painted `miazul` for the player's own
// line) and 1 to 3 three bold text cells. The lines go into the scroll list "Lista", so a long
// ranking scrolls.
#include <string>
#include <string_view>

#include "GameOnLine/Mensajes.h"
#include "engine/Behaviour.h"
#include "engine/Node.h"
#include "engine/Types.h"
#include "engine/World.h"
#include "platform/socketio/Client.h"

namespace tapete {

// What the two screens share: the list, the highlight, the connection they listen on.
class RankingBase : public engine::Behaviour {
public:
    std::string CanvasMain = "CanvasMain";
    engine::Color miazul{};

    void onDestroy() override;
    // Opens the main menu and closes the screen.
    void Salir();

    // The list that receives the lines, the content of the scroll list "Lista".
    engine::Node* contenido() const;

protected:
    // Binds `evento` on the shared connection until the screen closes; false without one.
    bool Escuchar(std::string evento, sio::Client::Handler h);
    void Pedir(std::string_view evento);
    // A new line at the end of the list with the three cells, each already marked up.
    engine::Node& AnadirLinea(const std::string& c1, const std::string& c2, const std::string& c3, bool propia);
    std::string IdGuardado() const;
    std::string NickGuardado() const;

private:
    engine::NodeRef socketNode_;
    std::vector<sio::Client::HandlerId> escuchas_;
};

// The month's ranking. When the player is not in a list received, it asks once for the player's
// own position, which comes as one more highlighted line.
class Ranking final : public RankingBase {
public:
    static constexpr std::string_view kTemplate = "CanvasRankingMes";

    void start() override;
    void HandheldRecibirRankingMensual(const sio::Json& payload);
    void HandheldRecibirMiPosicionRanking(const sio::Json& payload);
};

// The winners of past months: year, month name, nick.
class Ranking2 final : public RankingBase {
public:
    static constexpr std::string_view kTemplate = "CanvasRankingGanadores";

    void start() override;
    void HandheldRecibirRankingGanadores(const sio::Json& payload);
};

// "<b>" text "</b>": how every cell is written.
std::string enNegrita(std::string_view texto);
// "Enero" to "Diciembre" for 1 to 12; "" otherwise.
std::string_view nombreMes(int mes);
// The month name of a "yyyyMM" text; "" when characters 5 and 6 are not a month 01 to 12.
std::string_view nombreMesDe(std::string_view yyyymm);

// Registers "CanvasRankingMes" and "CanvasRankingGanadores".
void registerRankingTemplates(engine::World& world);

}  // namespace tapete
