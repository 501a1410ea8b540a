/*
 * Plays one seat through a game. DatosPartida sorts the hand and turns the book's answer into a
 * list of preferred cards, lead cards and a bid; the host's later calls keep the contract, the
 * trick and the right to sing current. On its turn HandheldManoCliente sings if it can, narrows
 * the hand to candidates by what lies in cartasmano, and picks by the book play or, without one,
 * by the general rules. The choice is only right if the host reports every card and clears each
 * trick with RecogerMano.
 */
#include "GameBots/Bot.h"

#include <string>

#include "GameBots/BotLibro.h"
#include "Reglas/Apuesta.h"
#include "Reglas/Cante.h"
#include "Reglas/Mascara.h"
#include "platform/Log.h"

namespace tapete {

using Reglas::Figura;
using Reglas::Palo;

namespace {

using Candidatas = Reglas::ListaFija<CartaBaraja, 5>;

constexpr bool EsAs(CartaBaraja c) { return c.figura == Figura::as; }

int AsientoDeTexto(const std::string& texto) {
  const auto n = parseWholeNumber(texto);
  if (n && *n >= 0 && *n <= 3) return *n;
  platform::logLine("Bot: asiento no valido \"" + texto + "\", se usa 0");
  return 0;
}

}  // namespace

void OrdenarMano(std::span<CartaBaraja, 5> c, Palo triunfo) {
  // Plans name positions, so these passes are followed step by step; a plain sort would
  // order the side suits differently.
  for (int i = 0; i < 4; ++i) {
    for (int j = i + 1; j < 5; ++j) {
      if (c[i].palo != triunfo && c[j].palo == triunfo)
        std::swap(c[i], c[j]);
      else if (c[i].palo == c[j].palo && c[i].valor < c[j].valor)
        std::swap(c[i], c[j]);
      // Here c[i] is the higher of the two when they share a suit, so c[j] moves up right behind
      // it; with j = i + 1 it swaps with itself. Later passes put the cards gathered this way in
      // falling order.
      if (c[i].palo == c[j].palo && c[j].valor < c[i].valor) std::swap(c[j], c[i + 1]);
    }
  }
}

Bot::Bot(std::string nick_, std::string id_, std::string asiento_texto, AnfitrionBots& host)
    : nick(std::move(nick_)), id(std::move(id_)), asiento(std::move(asiento_texto)),
      player(&host) {
  yo.name = nick;
  yo.id = id;
  yo.idavatar = idavatar;
  yo.asiento = asiento;
  yo.voz = 0;
  asiento_ = AsientoDeTexto(yo.asiento);
  njuegosganar = Reglas::kJuegosGanarOffline;
}

void Bot::DatosPartida(std::span<const CartaBaraja, 5> mias, CartaBaraja pinta_, int mano,
                       int puntos) {
  apuestaencurso = Reglas::kPaso;
  miscartas.clear();
  JL_CartasJugada.clear();
  mispuntos = puntos;
  JL_NJugada = 0;
  JL_CartaArrastre.reset();
  JL_CartaArrastre2.reset();
  myapuesta = Reglas::kPaso;
  ronda = 0;
  puedocantar = false;
  listapaloscantados.fill(false);
  sincarta_ = false;
  pinta = pinta_;
  cartasmano.clear();
  std::array<CartaBaraja, 5> orden{mias[0], mias[1], mias[2], mias[3], mias[4]};
  OrdenarMano(orden, pinta.palo);
  for (const CartaBaraja& c : orden) miscartas.push_back(c);

  // The book must get the sorted hand, because the positions it answers with refer to that order.
  const JugadaLibro libro =
      ElegirJugadaLibro(std::span<const CartaBaraja, 5>(orden), pinta, RelacionConMano(asiento_, mano));
  JL_NJugada = libro.numero;
  // Without a book play the bid stays at pass and the general rules choose the cards.
  if (libro.numero == 0) return;
  // Positions count from 1, so a plan starting 3, 1 prefers orden[2] and then orden[0]. For the
  // lead cards below, 0 means none.
  for (std::int8_t p : libro.plan) JL_CartasJugada.push_back(orden[p - 1]);
  if (libro.arrastre) JL_CartaArrastre = orden[libro.arrastre - 1];
  if (libro.arrastre2) JL_CartaArrastre2 = orden[libro.arrastre2 - 1];
  myapuesta = libro.apuesta;
}

int Bot::PedirApuesta() {
  // The limited bid is stored, so asking again starts from the lowered value.
  myapuesta = Reglas::LimitarApuesta(myapuesta, Reglas::Necesidad(njuegosganar, mispuntos));
  return myapuesta;
}

void Bot::RecibirApuesta(int a) { apuestaencurso = a; }

void Bot::CartaMandadaCliente(const CartaEchada& carta) {
  const auto c = CartaDeEchada(carta);
  if (!c) {
    platform::logLine("Bot: carta desconocida \"" + carta.palo + "\" \"" + carta.figura + "\"");
    return;
  }
  CartaMandadaCliente(Reglas::Jugada{carta.jugador, *c});
}

void Bot::CartaMandadaCliente(const Reglas::Jugada& jugada) {
  // A fifth card means the last trick was not cleared; it is dropped and the trick stays as it
  // was.
  if (cartasmano.size() == cartasmano.capacity()) {
    platform::logLine("Bot: baza llena, falta RecogerMano; carta ignorada");
    return;
  }
  cartasmano.push_back(jugada);
}

void Bot::RecogerMano(int ganador) {
  cartasmano.clear();
  // Partners share parity: a trick won by seat 1 gives seat 3 the right. A lost trick does not
  // take it away.
  if (ganador % 2 == asiento_ % 2) puedocantar = true;
}

void Bot::CanteOtros() { puedocantar = false; }

bool Bot::ComprobarCante(Palo palo) const { return Reglas::ComprobarCante(miscartas, palo); }

void Bot::Cantar() {
  if (!puedocantar || !Reglas::SeCanta(apuestaencurso)) return;
  const Palo triunfo = pinta.palo;
  const Reglas::Mascara mano = Reglas::MascaraDe(miscartas);
  std::optional<Palo> cante;
  // The trump pair goes first; otherwise the first unsung pair in the order of kPalos.
  if (Reglas::TieneCante(mano, triunfo) && !listapaloscantados[Reglas::IndicePalo(triunfo)]) {
    cante = triunfo;
  } else {
    for (Palo p : Reglas::kPalos)
      if (Reglas::TieneCante(mano, p) && !listapaloscantados[Reglas::IndicePalo(p)]) {
        cante = p;
        break;
      }
  }
  if (!cante) return;
  // Marked before the host is told, since the host may call back into this bot from inside
  // CantarPalo.
  listapaloscantados[Reglas::IndicePalo(*cante)] = true;
  player->CantarPalo(*cante, Reglas::ValorCante(*cante, triunfo), asiento_);
}

void Bot::HandheldManoCliente() {
  // Counted before choosing, so the first turn of a game is round 1 for ElegirSalida. Singing
  // comes before the card leaves, while the pair is still whole.
  ++ronda;
  Cantar();

  const Palo triunfo = pinta.palo;
  std::optional<CartaBaraja> elegida;
  Candidatas general;  // for ElegirCarta
  Candidatas libro;    // for JugadaDeLibro
  // The situation for ElegirCarta: 5 leads, 1 follows suit without beating, 2 follows suit with
  // several winners, 3 has several winning trumps, 4 has neither the suit nor a winning trump.
  int codigo = 5;
  std::optional<CartaBaraja> w;

  if (miscartas.size() == 1) {
    elegida = miscartas.front();
  } else if (cartasmano.empty()) {
    general = miscartas;
    libro = miscartas;
  } else {
    w = cartasmano[Reglas::IndiceMejorCarta(cartasmano.span(), triunfo)].carta;
    const Palo salida = cartasmano.front().carta.palo;
    Candidatas F;
    for (const CartaBaraja& c : miscartas)
      if (c.palo == salida) F.push_back(c);
    if (F.size() == 1) {
      elegida = F.front();
    } else if (F.size() >= 2) {
      Candidatas B;
      // Once the trick has been trumped, w is of another suit and nothing in F beats it, so B
      // stays empty.
      for (const CartaBaraja& c : F)
        if (c.palo == w->palo && c.valor > w->valor) B.push_back(c);
      if (B.size() == 1) {
        elegida = B.front();
      } else {
        codigo = B.empty() ? 1 : 2;
        general = F;
        libro = B.empty() ? F : B;
      }
    } else {
      Candidatas B;
      // Any trump beats a side card; against a trump only a higher one counts.
      for (const CartaBaraja& c : miscartas)
        if (c.palo == triunfo && (w->palo != triunfo || c.valor > w->valor)) B.push_back(c);
      if (B.size() == 1) {
        elegida = B.front();
      } else if (B.size() >= 2) {
        codigo = 3;
        general = B;
        libro = B;
      } else {
        codigo = 4;
        general = miscartas;
        libro = miscartas;
      }
    }
  }

  if (!elegida) {
    if (JL_NJugada > 0)
      elegida = JugadaDeLibro(libro, cartasmano.empty());
    else
      elegida = ElegirCarta(general, codigo, w);
  }

  // Forced cards pass through here too, so the plan forgets them. The second lead card is cleared
  // before it can replace the first, which keeps a card just played from being promoted.
  if (elegida && JL_NJugada > 0) {
    if (JL_CartaArrastre2 && *JL_CartaArrastre2 == *elegida) JL_CartaArrastre2.reset();
    if (JL_CartaArrastre && *JL_CartaArrastre == *elegida) JL_CartaArrastre = JL_CartaArrastre2;
    JL_CartasJugada.remove(*elegida);
  }

  if (!elegida) {
    platform::logLine("Error, no hay carta elegida");
    sincarta_ = true;
    if (miscartas.empty()) return;  // asked to play with an empty hand: nothing to give
    // Leading with only trumps: any card may lead, and the host waits for one.
    elegida = miscartas.back();
  }

  // The card leaves the hand before the host hears of it, so calls made from inside JugarCarta
  // already see the smaller hand.
  miscartas.remove(*elegida);
  player->JugarCarta(Reglas::Jugada{asiento_, *elegida});
}

std::optional<CartaBaraja> Bot::JugadaDeLibro(std::span<const CartaBaraja> cartasposibles,
                                              bool codigo) {
  // The lead card is returned without a look at the candidates, which holds because
  // HandheldManoCliente drops it from the plan once it is played.
  if (codigo && JL_CartaArrastre) {
    const CartaBaraja c = *JL_CartaArrastre;
    JL_CartaArrastre.reset();
    return c;
  }
  // The plan is the outer loop, so its order decides and not the order of the hand.
  for (const CartaBaraja& p : JL_CartasJugada)
    for (const CartaBaraja& c : cartasposibles)
      if (c == p) return c;
  return std::nullopt;
}

std::optional<CartaBaraja> Bot::ElegirCarta(std::span<const CartaBaraja> cartasposibles,
                                            int codigo,
                                            std::optional<CartaBaraja> cartaganadora) const {
  if (cartasposibles.empty()) return std::nullopt;
  if (codigo == 5) return ElegirSalida(cartasposibles);

  // Candidates keep hand order, so within one suit the first is the highest and the last the
  // lowest.
  const CartaBaraja primera = cartasposibles.front();
  const CartaBaraja ultima = cartasposibles.back();
  const Palo triunfo = pinta.palo;

  // The partner's card: the last card of the trick from a seat of the bot's parity.
  std::optional<CartaBaraja> companera;
  for (const Reglas::Jugada& j : cartasmano)
    if (j.jugador % 2 == asiento_ % 2) companera = j.carta;
  const bool companeraGana = companera && cartaganadora && *companera == *cartaganadora;
  // True when the bot closes the trick: with four cards to a trick, when three are down.
  const bool ultimo =
      static_cast<int>(cartasmano.size()) == Reglas::CartasPorBaza(apuestaencurso) - 1;

  switch (codigo) {
    case 1:
      if (!companera) return EsAs(cartasmano.front().carta) ? ultima : primera;
      // On a partner's winning card the high card goes only if that card is an "as", is of another
      // suit than the candidates, or nobody plays after the bot.
      if (companeraGana)
        return (EsAs(*companera) || companera->palo != primera.palo || ultimo) ? primera : ultima;
      return ultima;
    case 2:
      return (EsAs(primera) || ultimo || !companera) ? primera : ultima;
    case 3:
      return (!EsAs(primera) && ultimo) ? primera : ultima;
    case 4: {
      std::optional<CartaBaraja> baja, alta, primeraFuera;
      for (const CartaBaraja& c : cartasposibles) {
        if (c.palo == triunfo) continue;
        if (!primeraFuera) primeraFuera = c;
        // An "as" is kept out of both choices, so it is thrown only when no other side card
        // exists.
        if (EsAs(c)) continue;
        if (!baja || c.valor < baja->valor) baja = c;
        if (!alta || c.valor > alta->valor) alta = c;
      }
      if (!primeraFuera) return ultima;  // only trumps: the last trump
      if (!baja) baja = alta = primeraFuera;  // every side card is an "as"
      if (companeraGana &&
          (EsAs(*companera) || companera->palo != cartasposibles.front().palo || ultimo))
        return alta;
      return baja;
    }
    default: return std::nullopt;
  }
}

std::optional<CartaBaraja> Bot::ElegirSalida(std::span<const CartaBaraja> m) const {
  const Palo triunfo = pinta.palo;
  if (m.empty()) return std::nullopt;
  // By the fourth turn at most two cards remain. One trump and one side card lead the side card;
  // two trumps lead the "as" if it comes first, else the lower.
  if (ronda >= 4) {
    if (m.size() == 1) return m.front();
    const bool t1 = m[0].palo == triunfo, t2 = m[1].palo == triunfo;
    if (t1 && t2) return EsAs(m[0]) ? m[0] : m[1];
    if (t1) return m[1];
    return m[0];
  }
  int n = 0;
  std::optional<CartaBaraja> ultimoAs;
  for (const CartaBaraja& c : m)
    if (c.palo != triunfo && EsAs(c)) {
      ++n;
      ultimoAs = c;
    }
  if (n >= 2) {
    if (m[0].palo != triunfo) return ultimoAs;
    const bool reyCaballo = m.size() >= 2 && m[1].palo == triunfo &&
                            m[0].figura == Figura::rey && m[1].figura == Figura::caballo;
    // On the first lead the trump "rey" and "caballo" stay together, because the right to sing
    // comes only after a trick is won.
    if (ronda == 1 && reyCaballo) return ultimoAs;
    return m[0];
  }
  if (n == 1) return ultimoAs;
  // The order of the list decides, not the size: side cards of 4 and 2 lead the 2. Among equals
  // the last in hand order goes.
  for (int valor : {10, 2, 3, 4}) {
    std::optional<CartaBaraja> ultima;
    for (const CartaBaraja& c : m)
      if (c.palo != triunfo && c.valor == valor) ultima = c;
    if (ultima) return ultima;
  }
  return std::nullopt;  // only trumps
}

}  // namespace tapete
