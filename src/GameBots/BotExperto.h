#pragma once
// The expert computer player seated where a book player would sit: the same operations,
// the same answers through the host, its decisions from Experto/ (sampled deals solved
// exactly). The host must give it the game's events before each decision
// (EventosDelJuego); without them it knows only its own cards and plays by the book.

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "Experto/Experto.h"
#include "GameBots/Bot.h"

namespace tapete {

// How a table's computer players play: the book, or the expert.
enum class NivelBot { libro, experto };
std::string_view NombreNivel(NivelBot n);                  // "libro", "experto"
std::optional<NivelBot> NivelDeNombre(std::string_view s);

// The book's bid for five dealt cards (any order), within its side's need.
int ApuestaDelLibro(std::span<const CartaBaraja, 5> cartas, CartaBaraja pinta, int asiento, int mano,
                    int juegosEquipo, int njuegosganar);

class BotExperto final : public Bot {
 public:
  // `perfiles`: what it knows of how each other seat plays (its own is taken as expert).
  BotExperto(std::string nick, std::string id, std::string asiento, AnfitrionBots& player,
             Experto::Perfiles perfiles, Experto::Ajustes ajustes = {});

  void DatosPartida(std::span<const CartaBaraja, 5> mias, CartaBaraja pinta, int mano, int puntos) override;
  void EventosDelJuego(std::span<const Juego::Evento> eventos) override;
  int PedirApuesta() override;
  void HandheldManoCliente() override;

  // The same turn in slices, for a host that must not wait: Empezar once the events are
  // given, Pensar(n deals) until it returns true, then Responder answers as
  // HandheldManoCliente or returns the bid as PedirApuesta.
  bool Empezar();
  bool Pensar(int muestras);
  int Responder();

  Experto::Pensador& pensador() { return pensador_; }

 private:
  Experto::Pensador pensador_;
  std::vector<Juego::Evento> eventos_;
  bool conEventos_ = false;
};

// A computer player of the level: the book's Bot or a BotExperto.
std::unique_ptr<Bot> CrearBot(NivelBot nivel, std::string nick, std::string id, std::string asiento,
                              AnfitrionBots& player, const Experto::Perfiles& perfiles,
                              Experto::Ajustes ajustes = {});

}  // namespace tapete
