// RotozoomScene. First cut: not written yet, returns at once.
#include "scenes/scenes.h"

void RotozoomScene() {}
