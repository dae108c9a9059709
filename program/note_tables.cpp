/*
 * Holds the scales as constant data, each with a padded name and eight rising offsets that start
 * at 0.
 */
#include "program/note_tables.h"

namespace qel {

// A row's place is its scale number minus one: Major is scale 1 at index 0, HarmonicII scale 15 at
// index 14. Inserting or reordering rows therefore renumbers scales. A row too few would still
// compile, leaving an empty name and zero offsets at the end.
const std::array<ScaleInfo, kScaleCount> kScales = {{
    {"Major      ", {0, 2, 4, 5, 7, 9, 11, 12}},
    {"Aeolean    ", {0, 2, 3, 5, 7, 8, 10, 12}},
    {"Dorian     ", {0, 2, 3, 5, 7, 9, 10, 12}},
    {"Japanese   ", {0, 1, 5, 7, 8, 10, 12, 13}},
    {"HarmonicI  ", {0, 7, 12, 16, 19, 22, 24, 26}},
    {"Minor 11   ", {0, 7, 15, 17, 19, 22, 24, 26}},
    {"Thirteenth ", {0, 4, 7, 9, 10, 14, 16, 19}},
    {"Mid Eastern", {0, 1, 4, 5, 7, 8, 10, 12}},
    {"Indian     ", {0, 2, 4, 6, 7, 9, 11, 12}},
    {"Arabian    ", {0, 1, 4, 5, 7, 8, 11, 12}},
    {"Whole Tone ", {0, 2, 4, 6, 8, 10, 12, 14}},
    {"Diminished ", {0, 2, 3, 5, 6, 8, 9, 12}},
    {"Chinese    ", {0, 2, 4, 7, 9, 12, 14, 16}},
    {"Fourths    ", {0, 2, 5, 7, 10, 12, 14, 17}},
    {"HarmonicII", {0, 4, 7, 10, 12, 14, 16, 18}},  // stored with 10 characters
    {"Phrygian   ", {0, 1, 3, 5, 7, 8, 10, 12}},
    {"Blues      ", {0, 3, 5, 6, 7, 10, 12, 14}},
    {"Mixolydian ", {0, 2, 4, 5, 7, 9, 10, 12}},
    {"Lydian     ", {0, 2, 4, 6, 7, 9, 11, 12}},
    {"Locrian    ", {0, 1, 3, 5, 6, 8, 10, 12}},
    {"13 #11     ", {0, 2, 4, 6, 7, 9, 10, 12}},
}};

}  // namespace qel
