#include "mod_file.h"

#include <algorithm>
#include <cmath>

namespace {

void PutText(std::vector<uint8_t>& out, const std::string& text, size_t size) {
  for (size_t i = 0; i < size; ++i) out.push_back(i < text.size() ? uint8_t(text[i]) : 0);
}

void PutWord(std::vector<uint8_t>& out, size_t value) {  // big-endian, as on the Amiga
  out.push_back(uint8_t(value >> 8));
  out.push_back(uint8_t(value));
}

}  // namespace

std::vector<uint8_t> BuildModule(const Song& song, const std::vector<SampleData>& samples) {
  std::vector<uint8_t> out;
  PutText(out, song.title, 20);
  for (int slot = 1; slot <= kSampleSlots; ++slot) {
    const SampleDef* def = nullptr;
    for (const SampleDef& d : song.samples) {
      if (d.slot == slot) def = &d;
    }
    const SampleData& data = samples[slot - 1];
    PutText(out, def ? def->name : "", 22);
    PutWord(out, data.pcm.size() / 2);
    out.push_back(def ? uint8_t(def->finetune & 15) : 0);
    out.push_back(def ? uint8_t(def->volume) : 0);
    PutWord(out, data.loopStart / 2);
    // No loop is a loop length of one word (ProTracker's convention) on a used slot and
    // zero on an empty one.
    PutWord(out, data.loopLength ? data.loopLength / 2 : (data.pcm.empty() ? 0 : 1));
  }
  out.push_back(uint8_t(song.order.size()));
  // Restart byte 0: the song loops to its first position. (127 would make some players
  // take a six-channel file for a Scream Tracker conversion with other effect rules.)
  out.push_back(0);
  for (size_t i = 0; i < 128; ++i)
    out.push_back(i < song.order.size() ? uint8_t(song.order[i]) : 0);
  PutText(out, "6CHN", 4);
  for (const Pattern& pattern : song.patterns) {
    for (int row = 0; row < kRows; ++row) {
      for (const Cell& cell : pattern.cells[row]) {
        out.push_back(uint8_t((cell.instrument & 0xF0) | (cell.period >> 8)));
        out.push_back(uint8_t(cell.period));
        out.push_back(uint8_t(((cell.instrument & 0x0F) << 4) | cell.effect));
        out.push_back(cell.param);
      }
    }
  }
  for (const SampleData& data : samples) {
    for (int8_t v : data.pcm) out.push_back(uint8_t(v));
  }
  return out;
}

std::vector<OrderTime> SongTiming(const Song& song, int mixRate, double* totalSeconds) {
  int speed = 6, tempo = 125, rows = 0;
  double seconds = 0;
  std::vector<OrderTime> times;
  for (int index : song.order) {
    const Pattern& pattern = song.patterns[index];
    OrderTime time{rows, seconds, 0};
    for (int row = 0; row < kRows; ++row) {
      bool broken = false;
      for (const Cell& cell : pattern.cells[row]) {
        if (cell.effect == 0xF && cell.param != 0) {
          if (cell.param < 0x20) {
            speed = cell.param;
          } else {
            tempo = cell.param;
          }
        }
        if (cell.effect == 0xD) broken = true;
        if (cell.effect == 0xB ||
            (cell.effect == 0xE && (cell.param >> 4 == 6 || cell.param >> 4 == 14))) {
          throw SongError(pattern.name + ".pat row " + std::to_string(row) +
                          ": position jumps, pattern loops and pattern delays are not used here");
        }
      }
      double tick = 2.5 / tempo;
      if (mixRate > 0) tick = std::floor(mixRate * tick) / mixRate;
      seconds += speed * tick;
      ++rows;
      ++time.patternRows;
      if (broken) break;
    }
    times.push_back(time);
  }
  if (totalSeconds) *totalSeconds = seconds;
  return times;
}
