#pragma once
// What a table screen's controller offers to the pieces on the table: the bid panel, the song
// buttons, the rematch panel, the card pieces and the drop areas call it without knowing whether
// the table is the offline host or the online client. Both derive from engine::Behaviour and from
// ControladorMesaComun below. The table view hands it to its pieces when the table is built
// (VistaMesa::SetControlador), so two tables in one world never reach each other's controller.
#include <deque>
#include <utility>
#include <vector>

#include "Reglas/Carta.h"

namespace tapete {

class ControladorMesa {
public:
    virtual ~ControladorMesa() = default;

    // True for the online client; card pieces prefer it when both exist on the screen.
    virtual bool EsOnline() const = 0;

    // Bid panel: a = 1 pass, 2 "Solo", 4 "Varnela", 5 "Quintola".
    virtual void Apostar(int a) = 0;
    // Song buttons: 20 or 40.
    virtual void Cantar(int v) = 0;
    // Rematch panel.
    virtual void Revancha() = 0;
    virtual void AbandonarMesa() = 0;

    // A card piece's normal flight ended.
    virtual void EndMoveCard() = 0;
    // A card piece's forced flight ended (offline: runevent := false).
    virtual void EndMoveCardForzado() = 0;

    // The local player's dropped card is in flight.
    virtual void BloquearCartaVolando() = 0;
    virtual void DesBloquearCartaVolando() = 0;
    virtual bool IsCartaVolando() const = 0;

    // The local player must act now (the host's `myhand`): bid or play.
    virtual bool IsMyHand() const = 0;
    // The local player may play a card now: its card turn, not its turn to bid.
    virtual bool PuedoJugarCarta() const = 0;
    // While PuedoJugarCarta: the cards of the local hand the acceptance rule takes now, from the
    // game the controller keeps (the same rule that refuses a card dropped on the table).
    virtual std::vector<Reglas::Carta> CartasPosibles() const = 0;
};

// The state both table controllers keep alike for the pieces: a queued event being shown, the
// local player to act, and its dropped card in the air.
class ControladorMesaComun : public ControladorMesa {
public:
    bool runevent = false;
    bool myhand = false;
    bool cartavolando = false;

    // The queue of a table, driven once a frame: at most one entry starts, and none while the
    // last one is being shown. `atender` takes the entry; whatever ends the entry's showing (at
    // once, a routine's last step, a landing, the player's decision) calls SiguienteEvento.
    template <class Entrada, class Atender>
    void AtenderCola(std::deque<Entrada>& cola, Atender&& atender) {
        if (runevent || cola.empty()) return;
        runevent = true;
        Entrada e = std::move(cola.front());
        cola.pop_front();
        atender(std::move(e));
    }
    // The one place that says the next queued entry may start.
    void SiguienteEvento() { runevent = false; }

    void EndMoveCardForzado() override { SiguienteEvento(); }
    void BloquearCartaVolando() override { cartavolando = true; }
    void DesBloquearCartaVolando() override { cartavolando = false; }
    bool IsCartaVolando() const override { return cartavolando; }
    bool IsMyHand() const override { return myhand; }
};

}  // namespace tapete
