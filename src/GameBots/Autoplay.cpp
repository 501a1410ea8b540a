#include "GameBots/Autoplay.h"

#include "Card/Card.h"
#include "Card/CustomImageCard.h"
#include "GameBots/GameBots.h"
#include "Reglas/Baza.h"
#include "Scripts/VistaMesa.h"
#include "engine/World.h"

namespace tapete {

using engine::Node;
using engine::NodeRef;
using engine::Vec2;

namespace {

// A drop that went nowhere leaves the card lying on the table; after this many frames the
// turn is tried again.
constexpr int kFramesEsperaResultado = 240;

}  // namespace

// Listening starts when the screen is built: the host deals its first game in its own start.
void Autoplay::awake() {
    host_ = node().getBehaviour<GameBots>();
    if (!host_) return;
    auto& ev = host_->eventos;
    subs_[0] = ev.onDatosPartida.subscribe(
        [this](const std::array<CartaBaraja, 5>& mias, CartaBaraja pinta, int mano, int juegos) {
            bot_.DatosPartida(mias, pinta, mano, juegos);
            antes_.reset();
            elegida_.reset();
            intento_.reset();
            rechazada_ = false;
        });
    subs_[1] = ev.onFinApuesta.subscribe([this](int, int contrato) { bot_.RecibirApuesta(contrato); });
    subs_[2] = ev.onCartaJugada.subscribe([this](const CartaEchada& e) {
        if (e.jugador == 0) {
            // The card played was not the bot's choice: put the bot back as it was before it chose,
            // then take the card that was really played out of its hand.
            const auto jugada = CartaDeEchada(e);
            const auto elegida = elegida_ ? CartaDeEchada(*elegida_) : std::nullopt;
            if (antes_ && jugada && (!elegida || !(*elegida == *jugada))) {
                bot_ = *antes_;
                ++bot_.ronda;
                bot_.miscartas.remove(*jugada);
                bot_.JL_CartasJugada.remove(*jugada);
            }
            antes_.reset();
            elegida_.reset();
            intento_.reset();
            rechazada_ = false;
        }
        bot_.CartaMandadaCliente(e);
    });
    subs_[3] = ev.onRecogerMano.subscribe([this](int g) { bot_.RecogerMano(g); });
    subs_[4] = ev.onCante.subscribe([this](const CartaEchada&) { bot_.CanteOtros(); });
}

void Autoplay::FIFOCartaMandadaCliente(const CartaEchada& carta) { elegida_ = carta; }

const engine::Behaviour* Autoplay::Mesa() const { return host_; }

VistaMesa* Autoplay::Vista() const { return host_ ? host_->vista() : nullptr; }

bool Autoplay::PideApuesta() const { return host_->EsperandoApuesta() && host_->myhand; }

void Autoplay::Jugar() {
    if (arrastrando_ || !host_->Jugando() || !host_->myhand || host_->IsCartaVolando()) return;
    VistaMesa* vista = host_->vista();
    // A refused card still lies in the trick area for a moment before it flies back.
    if (vista->CartaEnMiBaza()) return;
    // As a person would, it waits for the cards in the air to land.
    if (host_->recogiendocartas) return;
    for (Card* card : world().findBehaviours<Card>())
        if (card->EnVuelo()) return;

    const std::vector<CartaBaraja> mano = host_->CartasMias();
    if (mano.empty()) return;
    auto primeraAceptable = [&]() -> std::optional<CartaBaraja> {
        const Juego::EstadoJuego* juego = host_->Estado();
        if (!juego) return std::nullopt;
        const auto posibles = juego->CartasPosibles(host_->yo.myposicion);
        if (posibles.empty()) return std::nullopt;
        return posibles.front();
    };

    std::optional<CartaBaraja> c;
    if (rechazada_) {
        c = primeraAceptable();
    } else if (intento_) {
        c = intento_;
    } else {
        antes_ = bot_;
        elegida_.reset();
        bot_.HandheldManoCliente();
        if (elegida_) c = CartaDeEchada(*elegida_);
    }
    if (!c || !CartaDeMano(*c)) c = primeraAceptable();
    if (!c) return;
    intento_ = c;

    Node* carta = CartaDeMano(*c);
    if (!carta) return;
    const auto desde = PuntoSobre(*carta);
    const auto hasta = PuntoDestino();
    if (!desde || !hasta) return;
    ++arrastradas_;
    startRoutine(Arrastrar(NodeRef(carta), *desde, *hasta));
}

Node* Autoplay::CartaDeMano(const CartaBaraja& c) const {
    for (const NodeRef& r : host_->mycards)
        if (Node* n = r.get())
            if (auto* img = n->getBehaviour<CustomImageCard>())
                if (const auto k = Reglas::CartaDeNombres(img->palo, img->figura); k && *k == c) return n;
    return nullptr;
}

engine::Routine Autoplay::Arrastrar(NodeRef carta, Vec2 desde, Vec2 hasta) {
    arrastrando_ = true;
    co_await Soltar(desde, hasta);

    // Accepted: the turn is over. Refused: the card came back after landing in the trick area.
    bool llego = false;
    for (int f = 0; f < kFramesEsperaResultado; ++f) {
        Node* n = carta.get();
        if (!n || !host_->myhand) break;
        VistaMesa* vista = host_->vista();
        if (n->parent() == vista->canvascard(0)) llego = true;
        auto* card = n->getBehaviour<Card>();
        const bool quieto = !card || (!card->moving && !card->movingForzado);
        if (n->parent() == vista->canvasplayer(0) && quieto && !host_->IsCartaVolando()) {
            if (llego) {
                rechazada_ = true;
                ++rechazadas_;
            }
            break;
        }
        co_await engine::nextFrame();
    }
    arrastrando_ = false;
}

}  // namespace tapete
