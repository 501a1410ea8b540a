// Encode and decode of a typical "DatosPartida" (sent once per game to each person) and
// "CartaMandadaCliente" (sent 20 times per game to each of four players):
// Engine.IO + Socket.IO framing, JSON, and the record reader.
#include <benchmark/benchmark.h>

#include "GameOnLine/Mensajes.h"
#include "GameOnLine/RegistrosJson.h"
#include "platform/socketio/Packet.h"

namespace {

using tapete::sio::Json;

// Times the message path for two game messages, each as encoding alone, decoding alone and both
// together. DatosPartida() and kCarta supply the payloads, and Decode follows the receiving order:
// Engine.IO frame, Socket.IO packet, event, typed reader. Three more benchmarks compare a plain
// JSON parse with the peer parser on the same text and feed the decoder a deeply nested array.
// Input that is not meant to be measured is built before the timed loop.
Json DatosPartida() {
  static const char* palos[] = {"oros", "copas", "espadas", "bastos"};
  static const std::pair<const char*, int> figuras[] = {
      {"as", 11}, {"tres", 10}, {"sota", 2}, {"caballo", 3}, {"rey", 4}};
  // As seat 0 gets it with mano 2: its own five (slots 2, 6, ... 18) and the trump, the rest hidden.
  Json cartas = Json::array();
  for (auto p : palos)
    for (auto [f, v] : figuras) {
      // The number of cards already added is the slot, so suits and figures fill 0 to 19 in order;
      // the sota of copas lands in slot 7.
      const int i = static_cast<int>(cartas.size());
      // Six of the twenty slots pass this test. The other fourteen are sent with blank names and
      // value 0, which makes the frame shorter than a fully visible deck would.
      const bool vista = (i + 2) % 4 == 0 || i == 19;
      cartas.push_back(vista ? Json{{"palo", p}, {"figura", f}, {"valor", v}}
                             : Json{{"palo", ""}, {"figura", ""}, {"valor", 0}});
    }
  Json jugadores = Json::object();
  const char* names[] = {"Ana", "Bot Paco", "Luis", "Bot Lola"};
  for (int s = 0; s < 4; ++s)
    jugadores[std::to_string(s)] = Json{{"name", names[s]},
                                        {"type", s % 2 ? "bot" : "person"},
                                        {"idavatar", std::to_string(s * 3 - 1)},
                                        {"voz", s % 2}};
  Json d = Json::object();
  d["jugadores"] = jugadores;
  d["njuegosganar"] = 11;
  d["juegosequiporojo"] = 3;
  d["juegosequipoazul"] = 5;
  d["mano"] = 2;
  d["juego"] = Json{{"cartas", cartas}};
  return d;
}

const GameOnLine::CartaEchada kCarta{"M-12", "espadas", "caballo", 3, 1};

// Each stage works on the result of the one before, so `frame` must be a complete event frame as
// encodeEventFrame makes it. R is the optional-like result of the reader passed in.
template <class R>
void Decode(const std::string& frame, R (*reader)(const Json&, std::string_view), const char* name) {
  auto eio = tapete::sio::decodeEio(frame);
  auto sio = tapete::sio::decodeSio(eio->data);
  auto e = tapete::sio::eventFromPacket(std::move(*sio));
  auto r = reader(e->payload, name);
  // Stops the whole run if the reader refuses the record, so that a quick refusal is not reported
  // as a decoding time.
  if (!r) std::abort();
  benchmark::DoNotOptimize(r);
}

void BM_DatosPartida_Encode(benchmark::State& st) {
  const Json payload = DatosPartida();
  for (auto _ : st) benchmark::DoNotOptimize(tapete::sio::encodeEventFrame("DatosPartida", payload));
}

void BM_DatosPartida_Decode(benchmark::State& st) {
  const std::string frame = tapete::sio::encodeEventFrame("DatosPartida", DatosPartida());
  // Reports the frame's size beside the time, so the two messages can be compared per byte.
  st.counters["bytes"] = static_cast<double>(frame.size());
  for (auto _ : st) Decode(frame, &GameOnLine::ReadDatosPartida, "DatosPartida");
}

void BM_DatosPartida_RoundTrip(benchmark::State& st) {
  const Json payload = DatosPartida();
  for (auto _ : st)
    Decode(tapete::sio::encodeEventFrame("DatosPartida", payload), &GameOnLine::ReadDatosPartida,
           "DatosPartida");
}

// ToJson runs inside the loop, so building the Json from the record is part of the time, unlike in
// BM_DatosPartida_Encode, where the payload is ready beforehand.
void BM_CartaMandadaCliente_Encode(benchmark::State& st) {
  for (auto _ : st)
    benchmark::DoNotOptimize(
        tapete::sio::encodeEventFrame("CartaMandadaCliente", GameOnLine::ToJson(kCarta)));
}

void BM_CartaMandadaCliente_Decode(benchmark::State& st) {
  const std::string frame =
      tapete::sio::encodeEventFrame("CartaMandadaCliente", GameOnLine::ToJson(kCarta));
  st.counters["bytes"] = static_cast<double>(frame.size());
  for (auto _ : st) Decode(frame, &GameOnLine::ReadCartaMandadaCliente, "CartaMandadaCliente");
}

void BM_CartaMandadaCliente_RoundTrip(benchmark::State& st) {
  for (auto _ : st)
    Decode(tapete::sio::encodeEventFrame("CartaMandadaCliente", GameOnLine::ToJson(kCarta)),
           &GameOnLine::ReadCartaMandadaCliente, "CartaMandadaCliente");
}

// What the peer parser's pass (depth and lone surrogates) adds to the JSON
// parse it guards, and what refusing 100,000 nested arrays costs.
void BM_DatosPartida_JsonParse(benchmark::State& st) {
  // Bare JSON text without any framing, the same that BM_DatosPartida_PeerJsonParse uses, so the
  // difference between the two is the parser's alone.
  const std::string text = tapete::sio::dumpJson(DatosPartida());
  for (auto _ : st) benchmark::DoNotOptimize(Json::parse(text));
}

void BM_DatosPartida_PeerJsonParse(benchmark::State& st) {
  const std::string text = tapete::sio::dumpJson(DatosPartida());
  for (auto _ : st) benchmark::DoNotOptimize(tapete::sio::parsePeerJson(text));
}

void BM_Nested100000_Refused(benchmark::State& st) {
  // "2" is the Socket.IO event type and "x" the event name. The frame has 200,007 characters and
  // goes straight to decodeSio, so it carries no Engine.IO prefix.
  const std::string frame = "2[\"x\"," + std::string(100000, '[') + std::string(100000, ']') + "]";
  for (auto _ : st) benchmark::DoNotOptimize(tapete::sio::decodeSio(frame));
}

}  // namespace

BENCHMARK(BM_DatosPartida_JsonParse);
BENCHMARK(BM_DatosPartida_PeerJsonParse);
BENCHMARK(BM_Nested100000_Refused);
BENCHMARK(BM_DatosPartida_Encode);
BENCHMARK(BM_DatosPartida_Decode);
BENCHMARK(BM_DatosPartida_RoundTrip);
BENCHMARK(BM_CartaMandadaCliente_Encode);
BENCHMARK(BM_CartaMandadaCliente_Decode);
BENCHMARK(BM_CartaMandadaCliente_RoundTrip);
