// farhaven: the intro in a window with sound.
#include <cstdio>
#include <string>
#include <string_view>

#include "driver/run_intro.h"
#include "farhaven_options.h"
#include "option_help.h"
#include "platform/look.h"
#include "platform/pace.h"
#include "platform/sdl/sdl_backend.h"

int main(int argc, char** argv) {
  Look look = Look::kSharp;
  for (int i = 1; i < argc; ++i) {
    std::string_view arg = argv[i];
    if (arg == "--help" || arg == "-h") {
      std::fputs(HelpText(kWindowUsage, kWindowOptions).c_str(), stdout);
      return 0;
    }
    if (arg == "--version") {
      std::puts("farhaven " FARHAVEN_VERSION);
      return 0;
    }
    if (arg == "--look") {
      const char* value = i + 1 < argc ? argv[++i] : "";
      if (LookFromName(value, &look)) continue;
      std::fprintf(stderr, "farhaven: --look takes %s, not \"%s\" (try --help)\n", kLookNames,
                   value);
      return 2;
    }
    if (arg == "--pace") {
      const char* value = i + 1 < argc ? argv[++i] : "";
      Pace pace;
      if (PaceFromName(value, &pace)) {
        SetPace(pace);
        continue;
      }
      std::fprintf(stderr, "farhaven: --pace takes %s, not \"%s\" (try --help)\n", kPaceNames,
                   value);
      return 2;
    }
    std::fprintf(stderr, "farhaven: unknown option \"%s\" (try --help)\n", argv[i]);
    return 2;
  }
  SdlSetLook(look);
  if (!SdlBackendStart()) return 1;  // no display: it has said so
  RunIntro();
}
