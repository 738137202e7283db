// The browser backend's own entry points (the rest is backend.h). The page
// (site/page.js) hands the program its settings as arguments.
#pragma once

#include <string>

#include "pc/module_player.h"
#include "pc/pace.h"
#include "viewer/moment.h"
#include "viewer/virtual_clock.h"

struct WebSettings {
  bool virtualClock = false;   // the headless rules, as fast as the browser allows
  virtual_clock::Rules rules;  // on the virtual clock; on the real one only `sound` counts
  // The viewer's choices (the real clock): where the run opens, whether it
  // holds there, and the sound.
  bool start = false;
  viewer::Moment moment;
  bool paused = false;
  ModuleRenderSettings sound;
  Pace pace = Pace::kHost;  // --pace 1996: the work takes the time it took then
};

// Reads the program's arguments: --clock real|virtual, --key N (repeatable),
// --no-sound, and the viewer's --start MOMENT, --paused, --separation N,
// --interpolation NAME, --mix-rate HZ, --pace 1996. False with a one-line reason for
// anything else; a bad value of a viewer's choice leaves the others read and
// the viewer's choices at their defaults, with its reason in `refused`.
bool ReadWebSettings(int argc, char** argv, WebSettings* settings, std::string* error,
                     std::string* refused);

// Takes the settings; the intro can run. `refused`, when not empty, is shown
// beside the picture.
void WebBackendStart(const WebSettings& settings, const std::string& refused);

// Plays the intro: on the virtual clock once, as the headless backend does;
// on the real clock through the viewer's runs, the page's commands moving it.
[[noreturn]] void WebBackendPlay();
