// farhaven-render's options read into its settings, apart from main() so that
// the tests read them as the program does.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "backends/headless/headless.h"
#include "pc/module_player.h"
#include "pc/pace.h"

struct RenderSettings {
  bool help = false, version = false;
  headless::Options options;  // maxFrames and stopAfterLast set from the rest
  std::string assets;         // empty: the program's own
  std::string memoryText;     // --memory as given; empty: no limit
  uint64_t memory = 0;
  ModuleRenderSettings sound;
  Pace pace = Pace::kHost;
  std::vector<std::string> passedOn;  // the sound and pace options as given, for the counting run
};

// Reads `args` (after the program's name) into `settings`, and checks the
// options that go together; false with a one-line reason.
bool ReadRenderOptions(const std::vector<std::string>& args, RenderSettings* settings,
                       std::string* error);
