/*
 * Checks when a stored connection stamp still allows a reconnection offer, under the menu's limit
 * and under the play screen's. The table test puts a stamp into an in-memory store and a local
 * time into a fixed clock, then asks the same function once per limit. The expected results come
 * from subtracting the two times as 14-digit decimal numbers, so the limits are not seconds.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "CanvasMain/ReconexionVentana.h"
#include "platform/SettingsStore.h"

using namespace tapete;
using platform::LocalDateTime;

namespace {

struct Caso {
    const char* nombre;
    std::optional<std::string> guardada;  // "HoraConexion"; nothing: missing
    LocalDateTime ahora;
    bool menu;   // limit 600
    bool juego;  // limit 1000
};

// The offer is open while the difference is below the limit: 12:55:59 less 12:50:00 is 125559 -
// 125000 = 559, below 600, while 12:56:00 gives exactly 600 and closes it. Fifteen seconds across
// an hour give 110005 - 105950 = 4055, closed for both.
const Caso kCasos[] = {
    {"5 min 59 s", "20250314125000", {2025, 3, 14, 12, 55, 59}, true, true},
    {"6 min", "20250314125000", {2025, 3, 14, 12, 56, 0}, false, true},
    {"9 min 59 s", "20250314125000", {2025, 3, 14, 12, 59, 59}, false, true},
    {"10 min", "20250314124000", {2025, 3, 14, 12, 50, 0}, false, false},
    {"same second", "20250314125000", {2025, 3, 14, 12, 50, 0}, true, true},
    {"change of hour", "20250314105950", {2025, 3, 14, 11, 0, 5}, false, false},
    {"change of day", "20250314235950", {2025, 3, 15, 0, 0, 5}, false, false},
    {"clock set back", "20250314130000", {2025, 3, 14, 12, 55, 0}, true, true},
    {"stamp from next year", "20260101000000", {2025, 3, 14, 12, 55, 0}, true, true},
    {"missing", std::nullopt, {2025, 3, 14, 12, 55, 0}, false, false},
    {"empty", "", {2025, 3, 14, 12, 55, 0}, false, false},
    {"letters", "ayer", {2025, 3, 14, 12, 55, 0}, false, false},
    {"digits then letters", "20250314125000x", {2025, 3, 14, 12, 55, 0}, false, false},
    {"trailing space", "20250314125000 ", {2025, 3, 14, 12, 55, 0}, false, false},
    {"fraction", "20250314125000.5", {2025, 3, 14, 12, 55, 0}, false, false},
    {"too long for 64 bits", "99999999999999999999", {2025, 3, 14, 12, 55, 0}, false, false},
    // now minus this does not fit 64 bits: a very old stamp, no offer.
    {"most negative", "-9223372036854775808", {2025, 3, 14, 12, 55, 0}, false, false},
};

TEST(VentanaReconexion, LimitsOfTheMenuAndThePlayScreen) {
    for (const Caso& c : kCasos) {
        SCOPED_TRACE(c.nombre);
        platform::MemorySettingsStore store;
        // A missing stamp leaves the key unset, a separate case from the empty text.
        if (c.guardada) store.setString("HoraConexion", *c.guardada);
        platform::FixedClock clock(c.ahora);
        EXPECT_EQ(VentanaReconexionAbierta(store, clock, 600), c.menu);
        EXPECT_EQ(VentanaReconexionAbierta(store, clock, 1000), c.juego);
    }
}

TEST(VentanaReconexion, AnIntegerUnderTheKeyIsNoStamp) {
    platform::MemorySettingsStore store;
    store.setInt("HoraConexion", 5);
    platform::FixedClock clock({2025, 3, 14, 12, 55, 0});
    EXPECT_FALSE(VentanaReconexionAbierta(store, clock, 600));
}

}  // namespace
