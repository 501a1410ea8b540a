/*
 * Shows a recorded game on the table view and moves through it by keyboard or timed playback.
 * Preparar hands over the steps before the screen starts; start then subscribes to the keys and
 * shows step 0. Arrow keys and the playback routine both move through IrA, which clamps the step,
 * has the table state rebuilt from the beginning and draws it with mostrar. A drawing therefore
 * depends on the step number alone, not on the path that led to it.
 */
#include "Replay/PantallaRepeticion.h"

#include <array>

#include "Card/Card.h"
#include "Card/CustomImageCard.h"
#include "Reglas/Apuesta.h"
#include "Reglas/Cante.h"
#include "Reglas/Resultado.h"
#include "Scripts/VistaMesa.h"

namespace tapete {

namespace {

// Lives outside the screen, so Preparar can fill it before an instance exists.
std::vector<repeticion::Paso>& pasosPreparados() {
    static std::vector<repeticion::Paso> pasos;
    return pasos;
}

// A card picture into the area, face up or showing its back; never the player's to drag.
void poner(VistaMesa& v, engine::Node* area, std::string palo, std::string figura, int valor, bool cara = true) {
    CustomImageCard* c = area ? v.CrearCarta(area) : nullptr;
    if (!c) return;
    c->SetCarta(std::move(palo), std::move(figura), valor);
    c->mia = false;
    if (cara) c->CardFront();
    if (auto* card = c->node().getBehaviour<Card>()) card->PonerEn(*area);
}

void poner(VistaMesa& v, engine::Node* area, Reglas::Carta k, bool cara = true) {
    poner(v, area, std::string(Reglas::NombrePalo(k.palo)), std::string(Reglas::NombreFigura(k.figura)), k.valor, cara);
}

std::string nombreDe(const repeticion::Mesa& m, int asiento) {
    return m.nombres[asiento].empty() ? "Asiento " + std::to_string(asiento) : m.nombres[asiento];
}

double media(const std::array<float, 4>& d, float velocidad) {
    double t = 0;
    // Averages the times of the four flights rather than timing the average distance.
    for (float x : d) t += Card::SegundosDeVuelo(x, velocidad);
    return t / 4;
}

}  // namespace

void PantallaRepeticion::Preparar(std::vector<repeticion::Paso> pasos) { pasosPreparados() = std::move(pasos); }

void PantallaRepeticion::start() {
    // May be null: mostrar and vuelos then return early, while stepping still moves paso_.
    vista_ = node().getBehaviour<VistaMesa>();
    // The arrows step through the trace here, not between the table's buttons.
    navegacionAntes_ = world().focusNavigation();
    // The old setting is read first because onDestroy puts it back.
    world().setFocusNavigation(false);
    // The handler captures this, so it must not outlive the screen; onDestroy drops the
    // subscription.
    teclas_ = world().onKey.subscribe([this](engine::Key k) {
        const std::size_t n = pasosPreparados().size();
        // An arrow does not stop playback: the routine reads paso_ again after its wait and goes
        // on from the new place.
        if (k == engine::Key::Right && paso_ < n) IrA(paso_ + 1);
        else if (k == engine::Key::Left && paso_ > 0) IrA(paso_ - 1);
        else if (k == engine::Key::Space) {
            reproduciendo_ = !reproduciendo_;
            if (reproduciendo_) startRoutine(reproducir());
        }
    });
    // Nothing is sung from here.
    if (vista_) vista_->MostrarCantesPosibles(false);
    IrA(0);
}

void PantallaRepeticion::onDestroy() {
    teclas_ = {};
    world().setFocusNavigation(navegacionAntes_);
}

repeticion::Vuelos PantallaRepeticion::vuelos() const {
    repeticion::Vuelos v;
    if (!vista_) return v;
    // As the cards fly at the table: the deal at full speed, the play slowed once bidding ends.
    const float rapida = Card::VelocidadPara(world().screenWidth(), world().screenHeight());
    const float lenta = rapida * Card::kLentitud;
    std::array<float, 4> reparto{}, carta{}, recogida{};
    const engine::Node* monton = vista_->pinteNode();
    for (int p = 0; p < 4; ++p) {
        const engine::Node* mano = vista_->canvasplayer(p);
        const engine::Node* baza = vista_->canvascard(p);
        const engine::Node* pila = vista_->canvaswin(p);
        // v is filled only after the loop, so a missing node returns it as constructed, never with
        // an average over fewer seats.
        if (!monton || !mano || !baza || !pila) return v;
        reparto[p] = engine::distance(monton->position(), mano->position());
        carta[p] = engine::distance(mano->position(), baza->position());
        recogida[p] = engine::distance(baza->position(), pila->position());
    }
    v.reparto = media(reparto, rapida);
    v.carta = media(carta, lenta);
    v.recogida = media(recogida, lenta);
    return v;
}

engine::Routine PantallaRepeticion::reproducir() {
    const auto& pasos = pasosPreparados();
    while (reproduciendo_ && paso_ < pasos.size()) {
        // vuelos() is asked again for each step, so the pause follows the current screen size and
        // layout.
        co_await engine::wait(repeticion::Pausa(pasos, paso_, vuelos()));
        // Tested again because, during the wait, space may have stopped playback or an arrow may
        // have moved paso_ to the end.
        if (reproduciendo_ && paso_ < pasos.size()) IrA(paso_ + 1);
    }
    // Also reached at the end of the trace, so the next press of space starts playback instead of
    // switching it off.
    reproduciendo_ = false;
}

// k counts applied steps and is not an index: 3 shows the table after the first three, and a k
// beyond the size shows the final table.
void PantallaRepeticion::IrA(std::size_t k) {
    paso_ = std::min(k, pasosPreparados().size());
    mostrar(repeticion::Reconstruir(pasosPreparados(), paso_));
}

void PantallaRepeticion::mostrar(const repeticion::Mesa& m) {
    if (!vista_) return;
    VistaMesa& v = *vista_;
    v.setMyposicion(m.myposicion);
    v.ColorearPaneles();
    v.ColocarMarcadores();
    for (int s = 0; s < 4; ++s) v.SetNombre(s, nombreDe(m, s));
    // What the view still shows may belong to a later step, so it is cleared before anything is
    // drawn.
    v.QuitarCartas();
    v.VaciarBazas();
    v.MostrarManos();
    v.OcultarApuestas();
    v.OcultarResultado();
    v.OcultarFin();
    v.SetJuegos(m.juegos[0], m.juegos[1]);
    // Before the first deal there is no trump or dealer to draw over the old ones, so they are
    // removed here.
    if (!m.juego) {
        v.VaciarPinte();
        v.LimpiarRepartidor();
    }
    v.SetNoticias("Paso " + std::to_string(paso_) + "/" + std::to_string(pasosPreparados().size()) +
                  (m.noticia.empty() ? "" : ": " + m.noticia));
    if (!m.juego) return;
    const Juego::EstadoJuego& j = *m.juego;
    v.MostrarRepartidor(j.Repartidor(), nombreDe(m, j.Repartidor()));
    const Reglas::Carta t = j.CartaTriunfo();
    v.DescubrirPinte(std::string(Reglas::NombrePalo(t.palo)), std::string(Reglas::NombreFigura(t.figura)), t.valor);
    for (int s = 0; s < 4; ++s)
        if (m.apuestas[s]) v.PonerApuesta(s, *m.apuestas[s]);
    // ganadorJuego is set by the result step, so a finished game is still drawn with its cards
    // until that step.
    if (m.ganadorJuego && j.Terminado()) {
        // The result panel over a cleared table, making way for the end of the match.
        v.MostrarResultadoJuego(*m.ganadorJuego, j.Contrato(), j.Resultado().puntos, j.Bazas(), m.juegos);
        if (m.ganadorPartida) {
            v.OcultarResultado();
            // The end is told from the side of the recorded seat, myposicion.
            v.MostrarFin(Reglas::EquipoDe(m.myposicion) == *m.ganadorPartida);
        }
        return;
    }
    // s is a seat, while the view's places are numbered by position, hence PosicionDeAsiento.
    for (int s = 0; s < 4; ++s) {
        engine::Node* mano = v.canvasplayer(v.PosicionDeAsiento(s));
        // The player's own hand face up, the others' backs, as at the table.
        for (const Reglas::Carta& c : j.Cartas(s)) poner(v, mano, c, s == m.myposicion);
        for (Reglas::Palo p : j.Cantados(s))
            poner(v, mano, std::string(Reglas::NombrePalo(p)), std::string(Reglas::kFiguraCantar),
                  p == j.Triunfo() ? 40 : 20);
        // Piles are kept by the seat that won the trick, not by team.
        for (const Reglas::Carta& c : m.pilas[s]) poner(v, v.canvaswin(v.PosicionDeAsiento(s)), c);
    }
    for (const Reglas::Jugada& x : m.enMesa) poner(v, v.canvascard(v.PosicionDeAsiento(x.jugador)), x.carta);
}

// start looks for VistaMesa on this same root, so the table view is built before the behaviour is
// added.
void registerRepeticionTemplate(engine::World& world) {
    world.registerTemplate(PantallaRepeticion::kTemplate, [](engine::Node& root) {
        BuildTableView(root);
        root.addBehaviour<PantallaRepeticion>();
    });
}

}  // namespace tapete
