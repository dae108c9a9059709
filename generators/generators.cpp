#include "generators/generators.h"

namespace qel {

// Chebyshchev's range is drawn for every drawing: 2.5 times a fresh uniform number.
const std::array<GeneratorEntry, 10> kGenerators = {{
    {"Mira       ", 22.0f, Mira},
    {"KAM Torus  ", 1.0f, KamTorus},
    {"Hopalong   ", 5.0f, Hopalong},
    {"Seahorse   ", 6.0f, Seahorse},
    {"Chebyshchev", -2.5f, Chebyshchev},
    {"Ikeda      ", 3.0f, IkedaAttractor},
    {"Julia      ", 2.0f, Julia},
    {"Ivanov     ", 20.0f, Ivanov},
    {"Icon       ", 1.0f, ChaoticIcon},
    {"Duffing    ", 10.0f, DuffingAttractor},
}};

}  // namespace qel
