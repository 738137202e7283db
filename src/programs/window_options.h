// The window program's options read into its settings, apart from main() so
// that the tests read them as the program does.
#pragma once

#include <string>
#include <vector>

#include "pc/module_player.h"
#include "pc/pace.h"
#include "viewer/look.h"
#include "viewer/replay.h"

struct WindowSettings {
  bool help = false, version = false;
  viewer::RunPlan plan;
  bool paused = false;
  ModuleRenderSettings sound;
  std::string assets;  // empty: the program's own
  Look look = Look::kSharp;
  Pace pace = Pace::kHost;
};

// Reads `args` (after the program's name) into `settings`; false with a
// one-line reason.
bool ReadWindowOptions(const std::vector<std::string>& args, WindowSettings* settings,
                       std::string* error);
