// farhaven-music: compiles the song's text sources into the module file.
//
//   farhaven-music SONG_DIR OUT.MOD [--timing]
//
// --timing also prints where every order position and section starts.
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "mod_file.h"
#include "rendered.h"
#include "song.h"
#include "synth.h"

namespace {

// The intro mixes at 22000 Hz.
constexpr int kMixRate = 22000;

void PrintTiming(const Song& song) {
  double total = 0, mixedTotal = 0;
  std::vector<OrderTime> times = SongTiming(song, 0, &total);
  std::vector<OrderTime> mixed = SongTiming(song, kMixRate, &mixedTotal);
  std::printf("pos pattern          rows  start row  start s  at %d Hz\n", kMixRate);
  for (size_t i = 0; i < times.size(); ++i) {
    for (const Section& section : song.sections) {
      if (section.firstOrder == int(i)) std::printf("-- %s\n", section.name.c_str());
    }
    std::printf("%3zu %-16s %4d  %9d  %7.3f  %7.3f\n", i, song.patterns[song.order[i]].name.c_str(),
                times[i].patternRows, times[i].rows, times[i].seconds, mixed[i].seconds);
  }
  std::printf("end: %d rows, %.3f s, %.3f s at %d Hz\n",
              times.back().rows + times.back().patternRows, total, mixedTotal, kMixRate);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3 || (argc == 4 && std::strcmp(argv[3], "--timing") != 0) || argc > 4) {
    std::fprintf(stderr, "usage: farhaven-music SONG_DIR OUT.MOD [--timing]\n");
    return 2;
  }
  try {
    Song song = ReadSong(argv[1]);
    std::vector<SampleData> samples(kSampleSlots);
    for (const SampleDef& def : song.samples) {
      samples[def.slot - 1] = def.voice == "font" ? LoadRendered(def, argv[1]) : Synthesize(def);
    }
    std::vector<uint8_t> file = BuildModule(song, samples);
    if (argc == 4) PrintTiming(song);

    // Written beside the target and renamed, so that a failed run leaves no half file.
    std::string temp = std::string(argv[2]) + ".part";
    {
      std::ofstream out(temp, std::ios::binary);
      out.write(reinterpret_cast<const char*>(file.data()), std::streamsize(file.size()));
      if (!out) throw SongError(temp + ": cannot write");
    }
    std::filesystem::rename(temp, argv[2]);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "farhaven-music: %s\n", e.what());
    return 1;
  }
  return 0;
}
