// The steps of the opening and credits scenes, beside the scenes themselves.
#pragma once

#include <cstdint>

#include "startup/assets.h"

// ---- Opening scene -----------------------------------------------------------------

// Draws the line's letters at their present sizes into the BackBuffer, then
// steps every letter's height and width.
void AnimateLetterLine(const LetterLine& line);
// Dims the BackBuffer by one step, in groups of four pixels.
void DecayFrame();

// ---- Credits scene -------------------------------------------------------------------

// WaitFrame until the sum of its frame counts exceeds `frames`.
void CreditsPause(uint32_t frames);
// Slides a raw portrait into its frame at (x, y) in `width` steps, one a frame.
void PortraitSlide(const uint8_t* picture, int width, int height, int x, int y, bool fromLeftEdge);
// 25 melt passes over columns x0..x1, rows y0..y1 of the ScreenBuffer, one a frame.
void TextMelt(int x0, int y0, int x1, int y1);
