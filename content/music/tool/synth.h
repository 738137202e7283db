// The sample synthesiser: the voices a samples.txt definition can name besides `font`.
//
//   kick   a sine swept down from `pitch a b` (time constant `sweep`), `decay`, `click`
//          (noise at the attack), `drive` (soft clipping), `sub` (a sine held at the
//          sweep's end pitch, `subdecay`)
//   snare  tones `tone f...` (`tonedecay`) plus noise in `band lo hi` (`noisedecay`),
//          `noise` is the noise share, `rattle` a darker noise an octave lower that lasts
//          `rattledecay`
//   hat    noise and six square waves (`metal` share, `metaltone` scale) above `highpass`
//   noise  noise through a `highpass` and a swept `lowpass a b`, `attack`, `decay`
//   tone   additive: `wave` saw|square|tri|sine|pulse (`width`), oscillators of `cycles`
//          per `loop` samples each shifted by every `detune` value (whole numbers, so the
//          loop is seamless; the shifted ones at `chorus` amplitude); envelope `attack`,
//          `decay` down to `sustain` over `head` seconds, then the loop; low-pass
//          `cutoff a b` (glides over `sweep`), `slope`, `resonance`; with `length` it is a
//          one-shot instead of a loop
//   fm     two-operator FM one-shot: `ratio`, `index a b` (`indexdecay`), `decay`
//
// Every voice: `rate` (the sample rate it is made for; 8363 sounds at its own pitch on
// C-2, 16726 on C-3), `length`, `level` (peak as a fraction of full scale), `seed`.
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
