// CreditsScene and its steps.
#pragma once

#include <cstdint>

// Portraits sliding in, credits melting away, a fade to black.
void CreditsScene();

// WaitFrame until the sum of its frame counts exceeds `frames`.
void CreditsPause(uint32_t frames);
// Slides a raw portrait into its frame at (x, y) in `width` steps, one a frame.
void PortraitSlide(const uint8_t* picture, int width, int height, int x, int y, bool fromLeftEdge);
// 25 melt passes over columns x0..x1, rows y0..y1 of the ScreenBuffer, one a frame.
void TextMelt(int x0, int y0, int x1, int y1);
