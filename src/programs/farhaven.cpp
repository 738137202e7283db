// farhaven: the intro in a window with sound.
#include "driver/run_intro.h"

int main() {
  RunIntro();
}
