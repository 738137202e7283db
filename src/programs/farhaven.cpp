// farhaven: the intro in a window with sound, and the viewer's keys around it.
#include <cstdio>
#include <string>
#include <vector>

#include "backends/sdl/sdl_backend.h"
#include "farhaven_options.h"
#include "host/host_system.h"
#include "option_help.h"
#include "pc/files.h"
#include "pc/module_player.h"
#include "pc/pace.h"
#include "window_options.h"

int main(int argc, char** argv) {
  std::vector<std::string> args = CommandLineArguments(argc, argv);
  WindowSettings settings;
  std::string error;
  if (!ReadWindowOptions({args.begin() + (args.empty() ? 0 : 1), args.end()}, &settings, &error)) {
    std::fprintf(stderr, "farhaven: %s (try --help)\n", error.c_str());
    return 2;
  }
  if (settings.help) {
    return PrintOut("farhaven",
                    HelpText(kWindowUsage, kWindowOptions) + "\nkeys:\n" + RowsText(kWindowKeys))
               ? 0
               : 1;
  }
  if (settings.version) return PrintOut("farhaven", "farhaven " FARHAVEN_VERSION "\n") ? 0 : 1;
  if (!settings.assets.empty()) SetAssetSource(settings.assets.c_str());
  SetModuleRenderSettings(settings.sound);
  SetPace(settings.pace);
  SdlSetLook(settings.look);
  if (!SdlBackendStart()) return 1;  // no display: it has said so
  SdlBackendPlay(settings.plan, settings.paused);
}
