// Recording of the statistics counters: which key a game or a match adds to.
#include <gtest/gtest.h>

#include "CanvasEstadisticas/Estadisticas.h"

namespace tapete {
namespace {

TEST(Estadisticas, AGameCountsUnderTheLocalPlayersOwnContract) {
    struct Caso {
        int myapuesta;
        bool ganado;
        std::string_view clave;  // empty: nothing recorded
        int solos, varnelas, quintolas;
    };
    // Bids 2, 4 and 5 each have a key for winning and one for losing; 0, 1 and 3 record nothing,
    // even when won. The player's own counters grow only on a win: {4, false} adds one to VP and
    // leaves varnelasganadas at 0.
    const Caso casos[] = {
        {2, true, "SG", 1, 0, 0}, {2, false, "SP", 0, 0, 0}, {4, true, "VG", 0, 1, 0},
        {4, false, "VP", 0, 0, 0}, {5, true, "QG", 0, 0, 1}, {5, false, "QP", 0, 0, 0},
        {1, true, "", 0, 0, 0},   {0, false, "", 0, 0, 0},  {3, true, "", 0, 0, 0},
    };
    for (const Caso& c : casos) {
        platform::MemorySettingsStore store;
        store.setInt(estadisticas::SG, 4);  // an existing count grows from where it is
        DataPlayer yo;
        EXPECT_EQ(estadisticas::GrabarJuego(store, yo, c.myapuesta, c.ganado), c.clave) << c.myapuesta;
        // Going through all of kClaves also catches a count added under a second key. For {2,
        // true} SG goes from 4 to 5; in the other cases it must stay at 4.
        for (std::string_view k : estadisticas::kClaves) {
            const int base = k == estadisticas::SG ? 4 : 0;
            EXPECT_EQ(store.getInt(k), base + (k == c.clave ? 1 : 0)) << c.myapuesta << " " << k;
        }
        EXPECT_EQ(yo.solosganados, c.solos);
        EXPECT_EQ(yo.varnelasganadas, c.varnelas);
        EXPECT_EQ(yo.quintolasganadas, c.quintolas);
    }
}

TEST(Estadisticas, AMatchAddsToPGOrPPAndTheWinnerDependsOnTheSeat) {
    platform::MemorySettingsStore store;
    // One win against two losses, so swapped keys would show.
    estadisticas::GrabarPartida(store, true);
    estadisticas::GrabarPartida(store, false);
    estadisticas::GrabarPartida(store, false);
    EXPECT_EQ(store.getInt("PG"), 1);
    EXPECT_EQ(store.getInt("PP"), 2);

    // Offline the local side is Rojo. Online the seat decides: odd seats win with Azul, even ones
    // with Rojo.
    EXPECT_TRUE(estadisticas::GanaOffline("Rojo"));
    EXPECT_FALSE(estadisticas::GanaOffline("Azul"));
    EXPECT_TRUE(estadisticas::GanaOnline("Azul", 1));
    EXPECT_TRUE(estadisticas::GanaOnline("Azul", 3));
    EXPECT_FALSE(estadisticas::GanaOnline("Rojo", 1));
    EXPECT_TRUE(estadisticas::GanaOnline("Rojo", 2));
    EXPECT_FALSE(estadisticas::GanaOnline("Azul", 0));
}

}  // namespace
}  // namespace tapete
