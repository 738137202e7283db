// The browser backend's own entry point (the rest is backend.h). The page
// (farhaven.js) hands the program its settings as arguments.
#pragma once

#include <string>

#include "platform/headless/virtual_clock.h"
#include "platform/pace.h"

struct WebSettings {
  bool virtualClock = false;   // the headless rules, as fast as the browser allows
  virtual_clock::Rules rules;  // on the virtual clock; on the real one only `sound` counts
  Pace pace = Pace::kHost;     // --pace 1996: the work takes the time it took then
};

// Reads the program's arguments: --clock real|virtual, --key N (repeatable),
// --no-sound, --pace 1996. False with a one-line reason for anything else.
bool ReadWebSettings(int argc, char** argv, WebSettings* settings, std::string* error);

// Takes the settings; the intro can run.
void WebBackendStart(const WebSettings& settings);
