// How the window shows its pictures, decided from what SDL reports. No SDL in
// here: the rules are tested on their own.
//
// A renderer that draws on a graphics card takes the picture as a texture at
// its own size and scales it there; where the only renderer draws on the CPU
// (SDL's software renderer, or a GL driver that rasterises in software, as
// on a machine without a graphics card), the picture is scaled in software
// straight into the window's surface, which costs far less than a software
// GL pipeline.
#pragma once

// What a renderer says of itself.
struct RendererFacts {
  const char* name;        // SDL_RendererInfo::name
  bool softwareFlag;       // SDL_RENDERER_SOFTWARE among its flags
  const char* glRenderer;  // GL_RENDERER for the GL renderers, else null
};

// False when the system shows no sign of a graphics card, so that no GL
// library need be loaded (and its threads started) only to find that it
// draws in software. On Linux a graphics card has a device node (the kernel's
// DRM, NVIDIA's own driver, WSL's GPU bridge); elsewhere there may always be
// one. `exists` says whether a path exists.
bool GraphicsCardPossible(bool (*exists)(const char* path));

// True when the renderer draws on a graphics card.
bool DrawsOnGraphicsCard(const RendererFacts& renderer);

// A display mode: size and refresh rate in Hz (0: unknown).
struct ModeFacts {
  int width, height, refreshRate;
};

// True when a display at this refresh rate can show the intro's 70.086 frames
// a second with vsync without stretching its time: one or two refreshes a frame.
bool RefreshKeepsTime(int refreshRate);

// The mode for fullscreen with vsync: the index in `modes` of one at the
// desktop's size whose refresh keeps time (the desktop mode itself first,
// then 70 Hz before 140 Hz), or -1 when there is none: fullscreen then keeps
// the desktop's mode and presents without vsync. Other sizes are left out: a
// flat panel would blur them.
int VsyncFullscreenMode(const ModeFacts& desktop, const ModeFacts* modes, int count);
