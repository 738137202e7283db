// farhaven-render: the intro on the headless backend.
#include "driver/run_intro.h"

int main() {
  RunIntro();
}
