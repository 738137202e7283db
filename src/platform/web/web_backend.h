// The browser backend's own entry point (the rest is backend.h). The page
// (farhaven.js) hands the program its settings as arguments.
#pragma once

#include <string>

#include "platform/headless/virtual_clock.h"

struct WebSettings {
  bool virtualClock = false;   // the headless rules, as fast as the browser allows
  virtual_clock::Rules rules;  // on the virtual clock; on the real one only `sound` counts
};

// Reads the program's arguments: --clock real|virtual, --key N (repeatable),
// --no-sound. False with a one-line reason for anything else.
bool ReadWebSettings(int argc, char** argv, WebSettings* settings, std::string* error);

// Takes the settings; the intro can run.
void WebBackendStart(const WebSettings& settings);
