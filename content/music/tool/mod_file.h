// The ProTracker-layout module file and the song's timing.
#pragma once

#include <cstdint>
#include <vector>

#include "song.h"
#include "synth.h"

// The whole file: title, 31 sample headers, song length, restart byte, order table,
// "6CHN", the patterns of 64 rows x 6 channels x 4 bytes, then the sample data.
// samples[slot - 1] holds the data of each slot (empty for unused slots).
std::vector<uint8_t> BuildModule(const Song& song, const std::vector<SampleData>& samples);

// When each order position starts, following the song's speed (Fxx below 20h) and tempo
// (Fxx from 20h) changes and its pattern breaks, from the ProTracker start of speed 6,
// tempo 125: a tick lasts 2.5 / tempo seconds, a row `speed` ticks. With a mixing rate,
// a tick lasts the whole number of samples that players mix for it (rate x 2.5 / tempo,
// rounded down), which at 22000 Hz and tempo 96 runs 0.16% faster.
struct OrderTime {
  int rows = 0;         // rows played before this position
  double seconds = 0;   // time at which its first row starts
  int patternRows = 0;  // rows it plays
};
std::vector<OrderTime> SongTiming(const Song& song, int mixRate, double* totalSeconds);
