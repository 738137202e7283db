// The intro's entry: owns the whole run and ends the program.
#pragma once

#include <cstdint>

[[noreturn]] void RunIntro();

// Everything the intro keeps between frames back to its value at program
// start: a run that starts again within the process plays as the first did.
void ResetIntroState();

// The rate the intro asks its module to be mixed at, in Hz.
uint32_t IntroMixRate();
