#include "Replay/PantallaRepeticion.h"

#include "Card/Card.h"
#include "Card/CustomImageCard.h"
#include "Reglas/Apuesta.h"
#include "Reglas/Cante.h"
#include "Reglas/Resultado.h"
#include "Scripts/VistaMesa.h"

namespace tapete {

namespace {

std::vector<repeticion::Paso>& pasosPreparados() {
    static std::vector<repeticion::Paso> pasos;
    return pasos;
}

// The game's own pace between steps when playing on.
constexpr double kPausaPaso = 1.0;

void vaciar(engine::Node* area) {
    if (!area) return;
    for (std::size_t i = area->childCount(); i-- > 0;) {
        engine::Node* c = area->child(i);
        if (!c->getBehaviour<CustomImageCard>()) continue;
        c->setActive(false);
        c->world().destroy(*c);
    }
}

void poner(VistaMesa& v, engine::Node* area, std::string palo, std::string figura, int valor) {
    CustomImageCard* c = area ? v.CrearCarta(area) : nullptr;
    if (!c) return;
    c->SetCarta(std::move(palo), std::move(figura), valor);
    c->mia = false;
    c->CardFront();
    if (auto* card = c->node().getBehaviour<Card>()) card->PonerEn(*area);
}

void poner(VistaMesa& v, engine::Node* area, Reglas::Carta k) {
    poner(v, area, std::string(Reglas::NombrePalo(k.palo)), std::string(Reglas::NombreFigura(k.figura)), k.valor);
}

}  // namespace

void PantallaRepeticion::Preparar(std::vector<repeticion::Paso> pasos) { pasosPreparados() = std::move(pasos); }

void PantallaRepeticion::start() {
    vista_ = node().getBehaviour<VistaMesa>();
    // The arrows step through the trace here, not between the table's buttons.
    navegacionAntes_ = world().focusNavigation();
    world().setFocusNavigation(false);
    teclas_ = world().onKey.subscribe([this](engine::Key k) {
        const std::size_t n = pasosPreparados().size();
        if (k == engine::Key::Right && paso_ < n) IrA(paso_ + 1);
        else if (k == engine::Key::Left && paso_ > 0) IrA(paso_ - 1);
        else if (k == engine::Key::Space) {
            reproduciendo_ = !reproduciendo_;
            if (reproduciendo_) startRoutine(reproducir());
        }
    });
    if (vista_) {
        for (int s = 0; s < 4; ++s) vista_->SetJugador(s, "Asiento " + std::to_string(s), -1);
    }
    IrA(0);
}

void PantallaRepeticion::onDestroy() {
    teclas_ = {};
    world().setFocusNavigation(navegacionAntes_);
}

engine::Routine PantallaRepeticion::reproducir() {
    while (reproduciendo_ && paso_ < pasosPreparados().size()) {
        co_await engine::wait(kPausaPaso);
        if (reproduciendo_ && paso_ < pasosPreparados().size()) IrA(paso_ + 1);
    }
    reproduciendo_ = false;
}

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
    v.QuitarCartas();
    for (int p = 0; p < 4; ++p) vaciar(v.canvascard(p));
    v.OcultarApuestas();
    v.OcultarResultado();
    v.OcultarFin();
    v.SetJuegos(m.juegos[0], m.juegos[1]);
    v.SetNoticias("Paso " + std::to_string(paso_) + "/" + std::to_string(pasosPreparados().size()) +
                  (m.noticia.empty() ? "" : ": " + m.noticia));
    if (!m.juego) {
        v.VaciarPinte();
        return;
    }
    const Juego::EstadoJuego& j = *m.juego;
    if (CustomImageCard* t = v.pinte()) {
        const Reglas::Carta c = j.CartaTriunfo();
        t->SetCarta(std::string(Reglas::NombrePalo(c.palo)), std::string(Reglas::NombreFigura(c.figura)), c.valor);
        t->CardFront();
    }
    for (int s = 0; s < 4; ++s) {
        if (m.apuestas[s]) v.MostrarApuesta(s, Reglas::NombreApuesta(*m.apuestas[s]));
        for (const Reglas::Carta& c : j.Cartas(s)) poner(v, v.canvasplayer(v.PosicionDeAsiento(s)), c);
        for (Reglas::Palo p : j.Cantados(s))
            poner(v, v.canvasplayer(v.PosicionDeAsiento(s)), std::string(Reglas::NombrePalo(p)),
                  std::string(Reglas::kFiguraCantar), p == j.Triunfo() ? 40 : 20);
    }
    for (const Reglas::Jugada& x : j.Baza()) poner(v, v.canvascard(v.PosicionDeAsiento(x.jugador)), x.carta);
    // Each side's collected cards on the pile of its first seat.
    for (int e = 0; e < 2; ++e)
        for (const Reglas::EntradaPila& x : j.Pila(Reglas::Equipo(e)))
            if (x.tipo == Reglas::EntradaPila::Tipo::carta) poner(v, v.canvaswin(v.PosicionDeAsiento(e)), x.carta);
    if (m.ganadorJuego && j.Terminado()) {
        const auto& r = j.Resultado();
        const auto cifras = Reglas::CifrasResultado(j.Contrato(), r.puntos, j.Bazas());
        v.MostrarResultado(*m.ganadorJuego, cifras[0], cifras[1], Reglas::ResultadoEnBazas(j.Contrato()));
    }
    if (m.ganadorPartida) v.MostrarFin(Reglas::EquipoDe(m.myposicion) == *m.ganadorPartida);
}

void registerRepeticionTemplate(engine::World& world) {
    world.registerTemplate(PantallaRepeticion::kTemplate, [](engine::Node& root) {
        BuildTableView(root);
        root.addBehaviour<PantallaRepeticion>();
    });
}

}  // namespace tapete
