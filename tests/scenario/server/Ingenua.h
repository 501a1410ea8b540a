#pragma once
// A naive app at a table, as the match scenarios play it: the view of its seat built from
// the events only, and its answers (pass, the first card the rule allows).
#include <gtest/gtest.h>

#include "Apps.h"
#include "Reglas/Apuesta.h"
#include "Reglas/Baraja.h"
#include "Reglas/Baza.h"
#include "Reglas/Mesa.h"

namespace prueba {

using Reglas::Carta;


// A won card or a song as a pile entry is compared by these.
struct EntradaVista {
  std::string palo, figura;
  bool operator==(const EntradaVista&) const = default;
};

// What one seat's app knows of the game, built from the events only.
struct Vista {
  int asiento = 0;
  std::string mesa;
  std::vector<GameOnLine::EntradaCarta> deck;
  int mano = -1;
  int njuegosganar = 0;
  std::vector<Carta> mias;
  Reglas::Palo triunfo = Reglas::Palo::oros;
  std::vector<std::pair<int, Carta>> baza;
  std::array<std::vector<EntradaVista>, 2> pilas;
  bool apostando = false;
  int contrato = 1, declarante = 0;
  int juegos = 0;      // games dealt
  int bazas = 0;       // tricks collected in this game
  std::array<int, 2> marcador{};
  bool terminada = false;
  std::vector<int> manos;  // the mano of each game
  std::vector<std::string> nombres;  // every event name seen

  std::vector<Carta> Trick() const {
    std::vector<Carta> t;
    for (const auto& [s, c] : baza) t.push_back(c);
    return t;
  }
  // The first card of the hand the acceptance rule allows.
  Carta Primera() const {
    for (const Carta& c : mias)
      if (Reglas::AceptarCarta(c, mias, Trick(), triunfo)) return c;
    ADD_FAILURE() << "asked to play with no card the rule allows";
    return mias.empty() ? Carta{} : mias.front();
  }
};

inline Json CartaJson(const Vista& v, Carta c) {
  return Json{{"id", v.mesa}, {"palo", std::string(Reglas::NombrePalo(c.palo))},
              {"figura", std::string(Reglas::NombreFigura(c.figura))}, {"valor", c.valor}, {"jugador", v.asiento}};
}
inline Json ApuestaJson(const Vista& v, int a, int jugador = -1) {
  return Json{{"id", v.mesa}, {"jugador", jugador < 0 ? v.asiento : jugador}, {"apuesta", a}};
}

inline std::string Sin(const std::string& nombre) { return nombre.rfind("own ", 0) == 0 ? nombre.substr(4) : nombre; }

// One event into the view. Returns the name without "own ".
inline std::string Anotar(Vista& v, const Recibido& e) {
  const std::string n = Sin(e.nombre);
  v.nombres.push_back(e.nombre);
  if (n == "DatosPartida") {
    auto d = GameOnLine::ReadDatosPartida(e.payload);
    EXPECT_TRUE(d);
    if (!d) return n;
    v.deck = d->cartas;
    v.mano = d->mano;
    v.njuegosganar = d->njuegosganar;
    v.mias.clear();
    for (int i = 0; i < 20; ++i) {
      if ((d->mano + i) % 4 == v.asiento) {
        v.mias.push_back(*Reglas::CartaDeNombres(d->cartas[i].palo, d->cartas[i].figura));
      } else if (i != Reglas::kPosicionTriunfo) {
        EXPECT_EQ(d->cartas[i], (GameOnLine::EntradaCarta{"", "", 0})) << "card " << i << " of another seat sent";
      }
    }
    v.triunfo = *Reglas::PaloDeNombre(d->cartas[19].palo);
    v.baza.clear();
    v.pilas = {};
    v.apostando = true;
    v.contrato = 1;
    v.bazas = 0;
    ++v.juegos;
    v.manos.push_back(d->mano);
  } else if (n == "FinApuesta") {
    auto f = GameOnLine::ReadMostrarApuesta(e.payload, "FinApuesta");
    EXPECT_TRUE(f);
    v.apostando = false;
    if (f) {
      v.contrato = f->apuesta;
      v.declarante = f->jugador;
    }
  } else if (n == "CartaMandadaCliente") {
    auto c = GameOnLine::ReadCartaMandadaCliente(e.payload);
    EXPECT_TRUE(c);
    const Carta carta = *Reglas::CartaDeNombres(c->palo, c->figura);
    v.baza.push_back({c->jugador, carta});
    if (c->jugador == v.asiento) std::erase(v.mias, carta);
  } else if (n == "Cante") {
    auto c = GameOnLine::ReadCanteRecibido(e.payload);
    EXPECT_TRUE(c);
    v.pilas[c->jugador % 2].push_back({c->palo, "cantar"});
  } else if (n == "GanadorManoCliente") {
    auto g = GameOnLine::ReadMano(e.payload, "GanadorManoCliente");
    EXPECT_TRUE(g);
    EXPECT_EQ(v.baza.size(), static_cast<std::size_t>(Reglas::CartasPorBaza(v.contrato)));
    for (const auto& [s, c] : v.baza)
      v.pilas[*g % 2].push_back({std::string(Reglas::NombrePalo(c.palo)), std::string(Reglas::NombreFigura(c.figura))});
    v.baza.clear();
    ++v.bazas;
  } else if (n == "GanadorJuegoCliente") {
    auto r = GameOnLine::ReadGanadorJuegoCliente(e.payload);
    EXPECT_TRUE(r);
    EXPECT_EQ(v.bazas, 5);
    EXPECT_EQ(r->bazas[0] + r->bazas[1] + r->bazas[2] + r->bazas[3], 5);
    EXPECT_GT(r->juegosequiporojo + r->juegosequipoazul, v.marcador[0] + v.marcador[1]);
    v.marcador = {r->juegosequiporojo, r->juegosequipoazul};
    v.terminada = std::max(v.marcador[0], v.marcador[1]) >= v.njuegosganar;
  }
  return n;
}

// The answer of a naive app to an event, if any.
inline void Responder(Clientes& c, const std::string& quien, const Vista& v, const std::string& n, const Recibido& e) {
  if (n == "PedirApuesta" && GameOnLine::ReadMano(e.payload, "PedirApuesta") == v.asiento)
    c.emitir(quien, "Apuesta", ApuestaJson(v, Reglas::kPaso));
  else if (n == "ManoCliente" && GameOnLine::ReadMano(e.payload, "ManoCliente") == v.asiento)
    c.emitir(quien, "CartaMandadaServidor", CartaJson(v, v.Primera()));
}

// Sits `quien` and fills the table with server players.
inline void SentarConBots(Clientes& c, const std::string& quien, const std::string& mesa, int asiento) {
  c.emitir(quien, "PlayerMesa", RegistroMesa(mesa, asiento));
  auto u = GameOnLine::ReadUnidoMesa(*c.esperar(quien, "UnidoMesa"));
  ASSERT_TRUE(u && u->message);
  c.emitir(quien, "own_UnidoMesa", Json{{"cod", u->cod}});
  c.emitir(quien, "LevantarBots", u->message->jugadoresJson);
}

}  // namespace prueba
