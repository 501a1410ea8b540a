#include <gtest/gtest.h>

#include <array>

#include "AzarFlujo.h"
#include "Reglas/Baraja.h"

using tapete::server::AzarFlujo;

// The shuffle of a deal draws 42 positions: one key from the system's source covers it
// (and more), where one system call per draw made 43 a game.
TEST(AzarFlujo, ADealTakesOneKeyFromTheSystemsSource) {
  int claves = 0;
  unsigned char n = 0;
  AzarFlujo azar([&](unsigned char* p, std::size_t k) {
    ++claves;
    for (std::size_t i = 0; i < k; ++i) p[i] = static_cast<unsigned char>(n + i);
    ++n;
  });
  Reglas::Baraja b;
  Reglas::Barajar(b, azar);
  EXPECT_EQ(claves, 1);
  for (int i = 0; i < 20; ++i) Reglas::Barajar(b, azar);
  EXPECT_LE(claves, 21 * 42 * 4 / static_cast<int>(AzarFlujo::kBytesPorClave) + 2);
  // Another key, another stream: two sources keyed alike draw alike.
  AzarFlujo a([](unsigned char* p, std::size_t k) { std::fill(p, p + k, 7); });
  AzarFlujo c([](unsigned char* p, std::size_t k) { std::fill(p, p + k, 7); });
  AzarFlujo d([](unsigned char* p, std::size_t k) { std::fill(p, p + k, 8); });
  std::vector<int> va, vc, vd;
  for (int i = 0; i < 50; ++i) {
    va.push_back(a.Rango(0, 1000));
    vc.push_back(c.Rango(0, 1000));
    vd.push_back(d.Rango(0, 1000));
  }
  EXPECT_EQ(va, vc);
  EXPECT_NE(va, vd);
}

TEST(AzarFlujo, DrawsStayInRangeAndComeOutEvenly) {
  AzarFlujo azar;
  EXPECT_EQ(azar.Rango(5, 5), 5);
  EXPECT_EQ(azar.Rango(5, 6), 5);
  std::array<int, 20> cuenta{};
  constexpr int kVeces = 200000;
  for (int i = 0; i < kVeces; ++i) {
    const int v = azar.Rango(0, 20);
    ASSERT_GE(v, 0);
    ASSERT_LT(v, 20);
    ++cuenta[static_cast<std::size_t>(v)];
  }
  // 10,000 expected each; 6 standard deviations (about 600) is far past chance.
  for (int c : cuenta) EXPECT_NEAR(c, kVeces / 20, 600);
}
