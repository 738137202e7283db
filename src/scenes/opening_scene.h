// OpeningScene and its per-frame steps.
#pragma once

#include "startup/assets.h"

// Pulsing letters with an afterglow, until music row 60 or a key.
void OpeningScene();

// Draws the line's letters at their present sizes into the BackBuffer, then
// steps every letter's height and width.
void AnimateLetterLine(const LetterLine& line);
// Dims the BackBuffer by one step, in groups of four pixels.
void DecayFrame();
