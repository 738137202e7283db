// farhaven: the intro in a window with sound.
#include "driver/run_intro.h"
#include "platform/sdl/sdl_backend.h"

int main() {
  if (!SdlBackendStart()) return 1;  // no display: it has said so
  RunIntro();
}
