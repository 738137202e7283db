// The intro's entry: owns the whole run and ends the program.
#pragma once

[[noreturn]] void RunIntro();
