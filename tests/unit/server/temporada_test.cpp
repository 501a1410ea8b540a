/*
 * Moves a fixed clock over the end of a year and checks that the month just closed gets one
 * winner, announced once by each Temporada and kept in the store.
 */
#include <gtest/gtest.h>

#include "PlayerStore.h"
#include "Temporada.h"

using namespace tapete::server;
using tapete::platform::FixedClock;
using tapete::platform::LocalDateTime;

TEST(Temporada, TheMonthThatEndsGetsItsWinnerOnceAcrossChecksAndRestarts) {
  auto store = MakeMemoryStore();
  auto a = store->createPlayer();
  auto b = store->createPlayer();
  ASSERT_TRUE(a && b);
  FixedClock reloj(LocalDateTime{2026, 12, 31, 23, 59, 58});
  Temporada t(*store, reloj);
  EXPECT_EQ(t.MesActual(), "202612");
  EXPECT_FALSE(t.Comprobar());  // November: nobody scored
  ASSERT_TRUE(store->addMatchPoints(a->player.id, 10, t.MesActual()));
  ASSERT_TRUE(store->addMatchPoints(b->player.id, 21, t.MesActual()));
  EXPECT_FALSE(t.Comprobar());  // still December

  reloj.advance(2);  // local midnight of the first day
  EXPECT_EQ(t.MesActual(), "202701");
  auto w = t.Comprobar();
  ASSERT_TRUE(w);
  EXPECT_EQ(w->id, b->player.id);
  EXPECT_EQ(w->mes, "202612");
  EXPECT_FALSE(t.Comprobar());

  // January points do not move December's winner, whoever asks again.
  ASSERT_TRUE(store->addMatchPoints(a->player.id, 50, "202612"));
  // A new object on the same store plays the restart. It announces December again, but the winner
  // comes from the record: a now has 60 points there against 21 for b, and b still wins.
  Temporada otra(*store, reloj);
  auto again = otra.Comprobar();
  ASSERT_TRUE(again);
  EXPECT_EQ(again->id, b->player.id);
  auto todos = store->winners();
  ASSERT_TRUE(todos);
  ASSERT_EQ(todos->size(), 1u);
  EXPECT_EQ((*todos)[0].mes, "202612");
}

TEST(Temporada, PreviousMonthAcrossTheYear) {
  // January goes back to month 12 of the year before.
  EXPECT_EQ(MesAnterior("202701"), "202612");
  EXPECT_EQ(MesAnterior("202603"), "202602");
}
