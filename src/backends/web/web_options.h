// The page's settings, read from the arguments the page hands the program.
#pragma once

#include <string>

#include "backends/web/web_backend.h"

// Reads the program's arguments: --clock real|virtual, --key N (repeatable),
// --no-sound, and the viewer's --start MOMENT, --paused, --separation N,
// --interpolation NAME, --mix-rate HZ, --pace 1996. False with a one-line reason for
// anything else; a bad value of a viewer's choice leaves the others read and
// the viewer's choices at their defaults, with its reason in `refused`.
bool ReadWebSettings(int argc, char** argv, WebSettings* settings, std::string* error,
                     std::string* refused);
