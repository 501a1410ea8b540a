#include <gtest/gtest.h>

#include "CanvasEstadisticas/ControllerEstadisticas.h"

using namespace tapete;

namespace {

struct Caso {
    long long parte, jugadas;
    const char* texto;
};

TEST(PorcentajeTexto, RoundsHalfToEvenInSinglePrecision) {
    const Caso casos[] = {
        {0, 0, "(0%)"},
        {3, 0, "(0%)"},      // nothing played: never a division
        {1, -2, "(0%)"},
        {1, 8, "(12%)"},     // 12.5 to the even 12
        {7, 8, "(88%)"},     // 87.5 to the even 88
        {3, 8, "(38%)"},     // 37.5
        {5, 8, "(62%)"},     // 62.5
        {1, 40, "(2%)"},     // 2.5
        {3, 40, "(8%)"},     // 7.5
        {1, 200, "(0%)"},    // 0.5 to the even 0
        {3, 200, "(2%)"},    // 1.5
        {1, 3, "(33%)"},
        {2, 3, "(67%)"},
        {2, 2, "(100%)"},
        {0, 2, "(0%)"},
        {1, 6, "(17%)"},
        // In double these are 73.49999... and 26.50000..., in single precision both are exactly
        // .5 and go to the even neighbour on each side: the two need not add up to 100.
        {96346, 131083, "(74%)"},
        {34737, 131083, "(27%)"},
        {2147483647, 2147483647, "(100%)"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(std::to_string(c.parte) + "/" + std::to_string(c.jugadas));
        EXPECT_EQ(PorcentajeTexto(c.parte, c.jugadas), c.texto);
    }
}

}  // namespace
