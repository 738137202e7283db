// Frame and palette operations. First cut: storage only.
#include "present/present.h"

uint8_t* BackBuffer = nullptr;
uint8_t WorkPalette[768];
const uint8_t* LargeFont = nullptr;
const uint8_t* SmallFont = nullptr;

void ReadPalette() {}
void WritePalette() {}
void FadeBackgroundToWhite() {}
