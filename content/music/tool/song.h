// The song as read from its text sources: samples, patterns and the order list.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

constexpr int kChannels = 6;
constexpr int kRows = 64;
constexpr int kSampleSlots = 31;

// A fault in a source file, reported as "file:line: message".
struct SongError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// One sample: its header values and the voice with the parameters that make it.
struct SampleDef {
  int slot = 0;  // 1 to 31
  std::string name;
  std::string voice;
  int volume = 64;   // default volume, 0 to 64
  int finetune = 0;  // -8 to 7
  std::map<std::string, std::vector<std::string>> params;
  std::string where;  // file:line of its header, for messages
};

struct Cell {
  uint16_t period = 0;  // Amiga period, 0 = no note
  uint8_t instrument = 0;
  uint8_t effect = 0;  // 0 to 15
  uint8_t param = 0;
};

struct Pattern {
  std::string name;
  int rows = 0;  // rows written in the source; the rest of the 64 are empty
  std::array<std::array<Cell, kChannels>, kRows> cells{};
};

struct Section {
  std::string name;
  int firstOrder = 0;  // index into Song::order
};

struct Song {
  std::string title;
  std::vector<SampleDef> samples;
  std::vector<Pattern> patterns;  // numbered in order of first use
  std::vector<int> order;         // pattern numbers
  std::vector<Section> sections;
};

// Reads DIR/samples.txt, DIR/order.txt and DIR/patterns/*.pat.
Song ReadSong(const std::string& dir);

// Amiga period of a note name such as "C-2" or "F#3" (octaves 1 to 3), 0 if unknown.
uint16_t NotePeriod(const std::string& note);
