// The 1996 PC's costs of the intro's work (pace.h). Every figure is an
// estimate for a Pentium at 100 MHz (10 ns a clock) on a 66 MHz board with
// EDO memory, and a PCI VGA card; docs/porting.md says where each comes from.
#include "pc/pace.h"

namespace {

Pace current = Pace::kHost;

// Picoseconds per unit, in the order of Work.
constexpr uint64_t kCost[] = {
    3'000'000,  // a point: 18 multiplications of 10 clocks, 2 divisions of 46, ~30 more
    150'000,    // a line step or glyph cell: 10 clocks for y x 320, ~5 for the step and store
    200'000,    // a glow visit: 9 byte loads, 8 additions, 4 stores, ~20 clocks in all
    40'000,     // a byte into video memory: 25 MB/s through the PCI VGA card
    10'000,     // a byte cleared in memory: 100 MB/s through the write buffers
};
static_assert(sizeof kCost / sizeof kCost[0] == size_t(Work::kBytesCleared) + 1);

}  // namespace

void SetPace(Pace pace) {
  current = pace;
}

Pace CurrentPace() {
  return current;
}

bool PaceFromName(std::string_view name, Pace* pace) {
  if (name != "1996") return false;
  *pace = Pace::k1996;
  return true;
}

uint64_t WorkPicoseconds(Work kind, uint32_t amount) {
  return kCost[size_t(kind)] * amount;
}
