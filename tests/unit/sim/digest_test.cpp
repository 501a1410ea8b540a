// The simulator's records for a few thousand seeded deals, compared by digest with the
// records the table gave before it ran on the game state: any change of a bid, a card, a
// song, a trick or a score changes the digest.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <string_view>

#include "Reglas/Azar.h"
#include "Reglas/Baraja.h"
#include "Reglas/Carta.h"
#include "sim/Lineas.h"
#include "sim/MesaSimulada.h"

using namespace tapete::sim;

namespace {

// FNV-1a, 64 bits: small, stable across platforms.
void Mezclar(std::uint64_t& h, std::string_view s) {
  for (unsigned char c : s) {
    h ^= c;
    h *= 0x100000001B3ull;
  }
}

// An input line as a file would hold it, so the reader is part of what is compared.
std::string LineaDeEntrada(const Reglas::Baraja& deck, int mano, int rojo, int azul) {
  std::string s = "{\"deck\": [";
  for (int i = 0; i < 20; ++i) {
    if (i) s += ", ";
    s += "[\"" + std::string(Reglas::NombrePalo(deck[i].palo)) + "\", \"" +
         std::string(Reglas::NombreFigura(deck[i].figura)) + "\"]";
  }
  return s + "], \"mano\": " + std::to_string(mano) + ", \"rojo\": " + std::to_string(rojo) +
         ", \"azul\": " + std::to_string(azul) + "}";
}

}  // namespace

TEST(SimDigest, SeededDealsGiveTheRecordedOutput) {
  constexpr int kJuegos = 5000;
  Reglas::AzarSemilla azar(20261223);
  MesaSimulada mesa;
  EntradaJuego e;
  RegistroJuego r;
  std::uint64_t h = 0xCBF29CE484222325ull;
  int errores = 0;
  std::string primera;
  for (int i = 0; i < kJuegos; ++i) {
    Reglas::Baraja deck;
    Reglas::Barajar(deck, azar);
    const int mano = azar.Rango(0, 4);
    const int rojo = azar.Rango(0, 11);
    const int azul = azar.Rango(0, 11);
    const std::string linea = LineaDeEntrada(deck, mano, rojo, azul);
    ASSERT_EQ(LeerEntrada(linea, e), std::nullopt) << linea;
    mesa.Jugar(e, r);
    if (r.error) {
      ++errores;
      Mezclar(h, std::string("error: ") + r.error + "\n");
      continue;
    }
    const std::string salida = EscribirRegistro(r);
    if (i == 0) primera = salida;
    Mezclar(h, salida);
    Mezclar(h, "\n");
  }
  EXPECT_EQ(errores, 0);
  // The first record in full, so a change shows what moved.
  EXPECT_EQ(primera,
            R"({"bots":[{"jugada":0,"apuesta":1},{"jugada":0,"apuesta":1},{"jugada":15,"apuesta":2},)"
            R"({"jugada":0,"apuesta":1}],"bids":[[0,1],[1,1],[2,2]],"contract":2,"declarer":2,"leader":1,)"
            R"("plays":[[1,"oros","sota"],[2,"oros","as"],[3,"oros","rey"],[2,"copas","sota"],)"
            R"([3,"copas","as"],[1,"copas","rey"],[3,"bastos","as"],[1,"bastos","caballo"],)"
            R"([2,"espadas","sota"],[2,"espadas","rey"],[3,"espadas","caballo"],[1,"espadas","as"],)"
            R"([1,"oros","caballo"],[2,"espadas","tres"],[3,"copas","tres"]],"songs":[],)"
            R"("tricks":[2,3,2,1,2],"bazas":[0,1,3,1],"points":[66,35],"winner":"Rojo","games":[7,4],)"
            R"("nocard":false})");
  EXPECT_EQ(h, 0x51c2681342857d7dull) << std::hex << h;
}
