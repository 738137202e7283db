// The sample generator: every sample of the song is synthesised from its definition.
#pragma once

#include <cstdint>
#include <vector>

#include "song.h"

struct SampleData {
  std::vector<int8_t> pcm;  // 8-bit signed, even length
  int loopStart = 0;        // bytes; loopLength 0 means no loop
  int loopLength = 0;
};

// Builds the sample of one definition; throws SongError on a bad parameter.
SampleData Synthesize(const SampleDef& def);
