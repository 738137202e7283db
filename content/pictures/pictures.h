// The intro's pictures, each built from the shapes and parameters in its own
// source file. Every picture is one palette index per pixel, rows from the top.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

using Picture = std::vector<uint8_t>;

constexpr int kFullWidth = 320, kFullHeight = 200;
constexpr int kHalfWidth = 160, kHalfHeight = 100;
constexpr int kZepWidth = 76, kZepHeight = 93;
constexpr int kTuvaWidth = 82, kTuvaHeight = 97;

// Fonts from the system's font packages used for the lettering.
struct Fonts {
  std::string bold;           // a heavy sans-serif
  std::string boldCondensed;  // the same, narrower
};

Picture MakeTableau();                  // "TABLEAU.DAT", 320 x 200
Picture MakePlanet();                   // "image.dat", 160 x 100
Picture MakeLogo(const Fonts& fonts);   // "HRVNEW2.DAT", 160 x 100
Picture MakeTitle(const Fonts& fonts);  // "farhaven.dat", 160 x 100
Picture MakeZep();                      // "ZEP.DAT", 76 x 93
Picture MakeTuva();                     // "TUVA.DAT", 82 x 97
