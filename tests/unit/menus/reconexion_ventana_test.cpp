/*
 * Checks when the way back to a saved online table is offered, and how the saved keys are written,
 * renewed and removed. The window tests put the table, seat and time straight into a memory store,
 * set a fixed clock and ask VentanaReconexionAbierta for a yes or no, passing the window's length
 * in seconds. The last test goes through the saving functions instead and reads back the keys they
 * leave. Each test or table row has a store of its own, so no key carries over.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "CanvasMain/MesaGuardada.h"
#include "CanvasMain/ReconexionVentana.h"
#include "platform/SettingsStore.h"

using namespace tapete;
using platform::LocalDateTime;

namespace {

constexpr int kMenu = 360;   // the main menu's window, seconds
constexpr int kJugar = 600;  // the play screen's

// One stored time and one clock reading, with the answer expected for each of the two windows.
struct Caso {
    const char* nombre;
    std::optional<std::string> guardada;  // "HoraConexion"; nothing: missing
    LocalDateTime ahora;
    bool menu;
    bool juego;
};

// Now is at UTC+01:00 throughout.
const Caso kCasos[] = {
    {"5 min 59 s", "2025-03-14T12:50:00+01:00", {2025, 3, 14, 12, 55, 59}, true, true},
    {"6 min", "2025-03-14T12:50:00+01:00", {2025, 3, 14, 12, 56, 0}, false, true},
    {"9 min 59 s", "2025-03-14T12:50:00+01:00", {2025, 3, 14, 12, 59, 59}, false, true},
    {"10 min", "2025-03-14T12:40:00+01:00", {2025, 3, 14, 12, 50, 0}, false, false},
    {"same second", "2025-03-14T12:50:00+01:00", {2025, 3, 14, 12, 50, 0}, true, true},
    {"across the hour: 52 s", "2025-03-14T03:59:44+01:00", {2025, 3, 14, 4, 0, 36}, true, true},
    {"across midnight: 15 s", "2025-03-14T23:59:50+01:00", {2025, 3, 15, 0, 0, 5}, true, true},
    {"across the year: 15 s", "2025-12-31T23:59:50+01:00", {2026, 1, 1, 0, 0, 5}, true, true},
    {"stored in another zone, 2 min ago", "2025-03-14T11:53:00+00:00", {2025, 3, 14, 12, 55, 0}, true, true},
    {"stored in another zone, an hour ago", "2025-03-14T12:53:00+00:00", {2025, 3, 14, 14, 55, 0}, false, false},
    {"clock set back", "2025-03-14T13:00:00+01:00", {2025, 3, 14, 12, 55, 0}, true, true},
    // The older form: local time, in the zone of now.
    {"old form, 5 min 59 s", "20250314125000", {2025, 3, 14, 12, 55, 59}, true, true},
    {"old form, 6 min", "20250314125000", {2025, 3, 14, 12, 56, 0}, false, true},
    {"old form across the hour", "20250314035944", {2025, 3, 14, 4, 0, 36}, true, true},
    {"old form, a day later", "20250313125000", {2025, 3, 14, 12, 50, 0}, false, false},
    {"missing", std::nullopt, {2025, 3, 14, 12, 55, 0}, false, false},
    {"empty", "", {2025, 3, 14, 12, 55, 0}, false, false},
    {"letters", "ayer", {2025, 3, 14, 12, 55, 0}, false, false},
    {"digits then letters", "20250314125000x", {2025, 3, 14, 12, 55, 0}, false, false},
    {"not a date", "20251314125000", {2025, 3, 14, 12, 55, 0}, false, false},
    {"no zone", "2025-03-14T12:50:00", {2025, 3, 14, 12, 55, 0}, false, false},
    {"a bare number", "-9223372036854775808", {2025, 3, 14, 12, 55, 0}, false, false},
};

// The limit itself is outside the window: at 359 s the menu still offers the table and at 360 s it
// does not; for the play screen the same holds at 599 and 600 s. A stored time later than now, as
// after the clock is set back, counts as open.
TEST(VentanaReconexion, LimitsOfTheMenuAndThePlayScreenInSeconds) {
    for (const Caso& c : kCasos) {
        SCOPED_TRACE(c.nombre);
        platform::MemorySettingsStore store;
        store.setString("Mesa", "M-7");
        store.setString("Asiento", "2");
        // A missing time leaves the key out altogether, which is a different case from storing an
        // empty string.
        if (c.guardada) store.setString("HoraConexion", *c.guardada);
        // The offset of 3600 s puts the clock at UTC+01:00. A stamp of 11:53 at +00:00 is then
        // 12:53 local, two minutes before 12:55, so zones must be evened out before subtracting.
        platform::FixedClock clock(c.ahora, 3600);
        EXPECT_EQ(VentanaReconexionAbierta(store, clock, kMenu), c.menu);
        EXPECT_EQ(VentanaReconexionAbierta(store, clock, kJugar), c.juego);
    }
}

TEST(VentanaReconexion, OnlyAnOnlineSeatIsOffered) {
    struct Mesa {
        std::optional<std::string> mesa, asiento;
        bool oferta;
    };
    // Table numbers are accepted at 7 and 35 and refused at 0 and 36; seat 0 is accepted and seat
    // 4 is not. A missing or empty key also closes the window.
    const Mesa mesas[] = {
        {"M-7", "2", true},   {"M-35", "0", true},  {"M-36", "0", false}, {"M-0", "0", false},
        {"u-81-20250314125000", "0", false},        {"M-7", "4", false},  {"M-7", "", false},
        {std::nullopt, "2", false},                 {"M-7", std::nullopt, false},
    };
    for (const Mesa& m : mesas) {
        SCOPED_TRACE(m.mesa.value_or("(none)") + " / " + m.asiento.value_or("(none)"));
        platform::MemorySettingsStore store;
        if (m.mesa) store.setString("Mesa", *m.mesa);
        if (m.asiento) store.setString("Asiento", *m.asiento);
        // The stamp is 60 s old on this clock, well inside the menu's 360, so a refusal can come
        // only from the table or the seat.
        store.setString("HoraConexion", "2025-03-14T12:50:00+00:00");
        platform::FixedClock clock({2025, 3, 14, 12, 51, 0});
        EXPECT_EQ(VentanaReconexionAbierta(store, clock, kMenu), m.oferta);
    }
}

TEST(VentanaReconexion, AnIntegerUnderTheKeyIsNoStamp) {
    platform::MemorySettingsStore store;
    store.setString("Mesa", "M-7");
    store.setString("Asiento", "2");
    // Table and seat are valid here, so it is the integer where a string is expected that keeps
    // the window shut.
    store.setInt("HoraConexion", 5);
    platform::FixedClock clock({2025, 3, 14, 12, 55, 0});
    EXPECT_FALSE(VentanaReconexionAbierta(store, clock, kMenu));
}

// The keys move together: a new table never keeps the old one's rejoin time.
TEST(MesaGuardada, TheTableKeysAreWrittenAndRemovedTogether) {
    platform::MemorySettingsStore store;
    platform::FixedClock clock({2025, 3, 14, 12, 50, 0}, 3600);
    GuardarMesaConHora(store, "M-7", "2", clock);
    EXPECT_EQ(store.getString("HoraConexion", ""), "2025-03-14T12:50:00+01:00");
    EXPECT_TRUE(VentanaReconexionAbierta(store, clock, kMenu));

    // Ninety seconds on, 12:50:00 becomes 12:51:30. Renewing rewrites the time and leaves the
    // table as it was.
    clock.advance(90);
    EXPECT_TRUE(RenovarHoraConexion(store, clock));
    EXPECT_EQ(store.getString("HoraConexion", ""), "2025-03-14T12:51:30+01:00");
    EXPECT_EQ(store.getString("Mesa", ""), "M-7");

    // Saving a table without a time must also drop the time already stored, or it would pass for
    // the new table's.
    GuardarMesa(store, "u-81-20250314125130", "0");  // a bots match over the same store
    EXPECT_EQ(store.getString("Mesa", ""), "u-81-20250314125130");
    EXPECT_EQ(store.getString("Asiento", ""), "0");
    EXPECT_FALSE(store.has("HoraConexion"));
    EXPECT_FALSE(RenovarHoraConexion(store, clock)) << "no time to renew: nothing is written";
    EXPECT_FALSE(store.has("HoraConexion"));

    // Saves with a time again first, so that all three keys are there for BorrarMesa to remove.
    GuardarMesaConHora(store, "M-3", "1", clock);
    BorrarMesa(store);
    for (const char* k : {"Mesa", "Asiento", "HoraConexion"}) EXPECT_FALSE(store.has(k)) << k;
}

}  // namespace
