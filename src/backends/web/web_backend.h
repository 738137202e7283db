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

// Takes the settings; the intro can run. `refused`, when not empty, is shown
// beside the picture.
void WebBackendStart(const WebSettings& settings, const std::string& refused);

// Plays the intro: on the virtual clock once, as the headless backend does;
// on the real clock through the viewer's runs, the page's commands moving it.
[[noreturn]] void WebBackendPlay();
