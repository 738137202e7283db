// The window: a resizable 4:3 window, its keyboard, and the real-time run of
// viewer/realtime.h (boundaries at 70.086 Hz paced to the sound, the pause,
// the hand-over after a replay) presented in it.
//
// The picture fills the largest 4:3 rectangle of the window, the rest black,
// in one of the looks of viewer/look.h (Alt+L goes from one to the next).
// Where a renderer draws on a graphics card (sdl_present_choice.h), the
// picture goes to it as a texture and the graphics card scales it; vsync is on
// only while the display refreshes at 70 or 140 Hz, so that it cannot stretch
// the intro's time. Elsewhere the picture is scaled in software (sdl_scale.h)
// straight into the window's surface. A frame whose picture is the one on
// view is not drawn or presented again, so still screens cost next to nothing.
#include "backends/sdl/sdl_backend.h"

#include <SDL.h>
#include <SDL_opengl.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "backends/sdl/sdl_internal.h"
#include "backends/sdl/sdl_present_choice.h"
#include "backends/sdl/sdl_scale.h"
#include "backends/sdl/window_keys.h"
#include "host/host_files.h"
#include "host/host_system.h"
#include "pc/backend.h"
#include "pc/module_player.h"
#include "pc/vga.h"
#include "viewer/look.h"
#include "viewer/realtime.h"
#include "viewer/replay.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kStartWidth = 960, kStartHeight = 720;

// Owners of SDL's objects and of a file: each is destroyed or closed with its owner.
struct SdlDestroy {
  void operator()(SDL_Window* window) const { SDL_DestroyWindow(window); }
  void operator()(SDL_Renderer* renderer) const { SDL_DestroyRenderer(renderer); }
  void operator()(SDL_Texture* texture) const { SDL_DestroyTexture(texture); }
  void operator()(std::FILE* file) const { std::fclose(file); }
};
template <typename T>
using Owned = std::unique_ptr<T, SdlDestroy>;

struct Texture {
  Owned<SDL_Texture> texture;
  int width = 0, height = 0;
};

// What the renderer holds: the picture on view at its own size, that enlarged
// by whole factors for sharp pixels (where the renderer can draw into a
// texture), and the crt look's level of each row of the picture's rectangle.
// Declared after the renderer in Window, so destroyed before it.
struct Textures {
  Texture frame, enlarged, rowMask;
  // A device reset has destroyed them all.
  void Forget() {
    for (Texture* each : {&frame, &enlarged, &rowMask}) {
      (void)each->texture.release();
      each->width = each->height = 0;
    }
  }
};

// The window's side of the real-time run (viewer/realtime.h).
class WindowHost {
 public:
  int64_t NowNs();
  void SleepUntil(int64_t dueNs);
  void Ready(const realtime::PictureCache& picture, const vga::Picture& composed, bool changed);
  bool Present();
  void ShowAll(const realtime::PictureCache& picture, const vga::Picture& composed, bool changed);
  double FollowSound(uint64_t boundary, int64_t dueNs, uint32_t passed);
  void SoundPlays(bool plays);
  void RestartSound(uint64_t position);
  void AfterBoundary(bool presented);
  void WhilePaused();
  void Changed();
};

// The window and all that the backend keeps of it.
struct Window {
  Owned<SDL_Window> window;
  // The renderer, where one draws on a graphics card (null: the picture goes
  // into the window's surface).
  Owned<SDL_Renderer> renderer;
  Textures textures;
  std::string presenter = "window surface";
  bool drawsIntoTextures = false;
  int rowMaskLines = 0;
  bool enlargedStale = true;  // the enlarged texture does not hold the picture on view
  bool rendered = false;      // the renderer's next present would show the picture
  bool vsync = false;

  // What the window must still draw and show of the picture on view.
  bool redraw = true;             // the whole surface must be drawn (new size, new surface)
  SDL_Rect changed{0, 0, 0, 0};   // the part of the surface drawn since the last present
  bool presentAll = false;        // the whole window must be shown again (it was uncovered)
  std::vector<uint32_t> staging;  // for a surface whose pixels are not 0x00RRGGBB
  Look look = Look::kSharp;
  SDL_Rect lookRect{0, 0, 0, 0};   // where the software path last drew the picture
  std::vector<uint8_t> rowLevels;  // the crt look's, for the rows of lookRect
  std::string shownTitle;

  WindowHost host;
  realtime::Realtime<WindowHost> run{host, realtime::PixelLayout::kXrgb};
  bool soundPlays = true;  // what the sound device was last told

  Owned<std::FILE> frameReport;  // FARHAVEN_FRAME_REPORT (below)
  uint64_t keysDelivered = 0;
  WindowKeys windowKeys;
  bool atFinalScreen = false;  // the run has exited: any key ends the program
  bool lookChosen = false;     // Alt+L was pressed: the title names the look
};
Window w;

const realtime::PictureCache& Shown() {
  return w.run.Picture();
}

// FARHAVEN_FRAME_REPORT=FILE: at each boundary a line "FRAME MISSED" is
// appended to FILE, the run's frame on view and the boundaries missed so far
// (passed while the intro was busy), and at each chapter mark a line
// "chapter NAME FRAME MISSED" with the chapter's first frame. A test holds a
// screenshot against the frames the window itself says may be on view: its
// clock follows the sound card's, which need not keep the system's time, its
// menu waits for a person, and a pause that sums the boundaries it waited
// through (the credits') ends in fewer frames when some were missed.

void ReportFrameOnView() {
  if (!w.frameReport) return;
  std::fprintf(w.frameReport.get(), "%llu %llu\n",
               static_cast<unsigned long long>(viewer::FrameOnView()),
               static_cast<unsigned long long>(w.run.Stats().missed));
  std::fflush(w.frameReport.get());
}

void ReportChapter(const char* name) {
  if (!w.frameReport) return;
  std::fprintf(w.frameReport.get(), "chapter %s %llu %llu\n", name,
               static_cast<unsigned long long>(viewer::Frame()),
               static_cast<unsigned long long>(w.run.Stats().missed));
  std::fflush(w.frameReport.get());
}

int64_t SteadyNs() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now().time_since_epoch())
      .count();
}

Clock::time_point TimeOf(int64_t ns) {
  return Clock::time_point(
      std::chrono::duration_cast<Clock::duration>(std::chrono::nanoseconds(ns)));
}

// The window's title: the pause; without sound, the opening's wait for a key
// while it lasts (the letters alone look like a frozen show) or the key the
// viewer pressed for it to reach a moment; a run that ended before the moment
// asked for; the look once Alt+L has changed it.
std::string WindowTitle() {
  std::string notes;
  auto note = [&notes](const char* text) {
    notes += (notes.empty() ? "" : "; ") + std::string(text);
  };
  if (w.run.Paused()) note("paused: Pause, Space or K goes on");
  if (viewer::EndedBeforeMoment()) note("the run has ended here: this is its final screen");
  if (!SdlAudioAvailable()) {
    if (viewer::OpeningWaitsForKey())
      note("no sound: the opening waits for a key, press one");
    else if (viewer::OpeningKeyPressedByReplay())
      note("no sound: the opening's key pressed at its first frame to reach this moment");
    else
      note("no sound");
  }
  if (w.lookChosen) notes += (notes.empty() ? "look " : "; look ") + std::string(LookName(w.look));
  return notes.empty() ? "Farhaven" : "Farhaven (" + notes + ")";
}

// Sets the title when what it says has changed.
void UpdateTitle() {
  std::string title = WindowTitle();
  if (title == w.shownTitle) return;
  w.shownTitle = title;
  SDL_SetWindowTitle(w.window.get(), title.c_str());
}

// Ends the program now: sound off, window gone, a fullscreen mode undone. The
// audio device is not closed nor SDL's audio shut down (both wait for the
// device's thread, which a sound server can keep seconds in a write): the
// process ends at once and its end closes them.
[[noreturn]] void Quit(int code) {
  SdlAudioEnd();
  w.textures = {};
  w.renderer.reset();
  w.window.reset();
  SDL_QuitSubSystem(SDL_INIT_VIDEO);
  std::fflush(stdout);
  std::fflush(stderr);
  std::_Exit(code);
}

void Deliver(uint8_t scanCode) {
  ++w.keysDelivered;
  if (w.run.Paused()) return;  // a paused machine takes no keys
  PlatformKeyPressed(scanCode);
  viewer::KeyReachedIntro();
  UpdateTitle();
}

// The mode of the window's display in which presents can wait for vsync
// without stretching the intro's time, if it has one.
bool VsyncMode(SDL_DisplayMode* mode) {
  const int display = SDL_GetWindowDisplayIndex(w.window.get());
  SDL_DisplayMode desktop{};
  if (display < 0 || SDL_GetDesktopDisplayMode(display, &desktop) != 0) return false;
  std::vector<ModeFacts> modes;
  for (int i = 0, count = SDL_GetNumDisplayModes(display); i < count; ++i) {
    SDL_DisplayMode each{};
    SDL_GetDisplayMode(display, i, &each);
    modes.push_back(ModeFacts{each.w, each.h, each.refresh_rate});
  }
  const int chosen = VsyncFullscreenMode(ModeFacts{desktop.w, desktop.h, desktop.refresh_rate},
                                         modes.data(), int(modes.size()));
  return chosen >= 0 && SDL_GetDisplayMode(display, chosen, mode) == 0;
}

// Vsync on while the window's display refreshes at a rate that keeps time.
void FollowDisplay() {
  if (!w.renderer) return;
  SDL_DisplayMode mode{};
  const int display = SDL_GetWindowDisplayIndex(w.window.get());
  const bool keeps = display >= 0 && SDL_GetCurrentDisplayMode(display, &mode) == 0 &&
                     RefreshKeepsTime(mode.refresh_rate);
  if (keeps != w.vsync && SDL_RenderSetVSync(w.renderer.get(), keeps ? 1 : 0) == 0) w.vsync = keeps;
}

void ToggleFullscreen() {
  SDL_DisplayMode mode{};
  if (SDL_GetWindowFlags(w.window.get()) & SDL_WINDOW_FULLSCREEN) {
    SDL_SetWindowFullscreen(w.window.get(), 0);
  } else if (!w.renderer || !VsyncMode(&mode) ||
             SDL_SetWindowDisplayMode(w.window.get(), &mode) != 0 ||
             SDL_SetWindowFullscreen(w.window.get(), SDL_WINDOW_FULLSCREEN) != 0) {
    SDL_SetWindowFullscreen(w.window.get(), SDL_WINDOW_FULLSCREEN_DESKTOP);
  }
  FollowDisplay();
}

// The window's own commands; a move ends the run in progress and replays the
// intro to its target (viewer/replay.h).
void Command(WindowCommand command) {
  switch (command) {
    case WindowCommand::kFullscreen:
      ToggleFullscreen();
      break;
    case WindowCommand::kPause:
      w.run.SetPaused(!w.run.Paused());
      break;
    case WindowCommand::kPreviousChapter:
      viewer::PreviousChapter();
    case WindowCommand::kNextChapter:
      viewer::NextChapter();
    case WindowCommand::kRestart:
      viewer::RestartRun();
    case WindowCommand::kNextLook:
      SdlSetLook(NextLook(w.look));
      w.lookChosen = true;
      UpdateTitle();
      break;
    case WindowCommand::kNone:
      break;
  }
}

void Key(const SDL_KeyboardEvent& key, bool down) {
  const SDL_Scancode code = key.keysym.scancode;
  // Past the menu and before the final screen, Space and K pause.
  const std::vector<viewer::Chapter>& chapters = viewer::RunChapters();
  w.windowKeys.SetPauseKeys(!w.atFinalScreen && !chapters.empty() &&
                            chapters.back().name != "Start");
  const WindowKeyOutcome outcome =
      w.windowKeys.Take({down, key.repeat != 0, WindowKeyOfUsage(code), PcScanCode(code),
                         (key.keysym.mod & KMOD_ALT) != 0});
  for (int i = 0; i < outcome.count; ++i) Deliver(outcome.toIntro[i]);
  Command(outcome.command);
}

// Handles what the window received; closing it ends the program with `closeCode`.
void HandleEvents(int closeCode) {
  if (int signal = host::SignalNoted()) Quit(128 + signal);  // as farhaven-render ends
  SDL_Event event;
  while (SDL_PollEvent(&event)) {
    switch (event.type) {
      case SDL_QUIT:
        Quit(closeCode);
      case SDL_WINDOWEVENT:
        switch (event.window.event) {
          case SDL_WINDOWEVENT_CLOSE:
            Quit(closeCode);
          case SDL_WINDOWEVENT_SIZE_CHANGED:
          case SDL_WINDOWEVENT_DISPLAY_CHANGED:
            w.redraw = true;
            FollowDisplay();
            break;
          case SDL_WINDOWEVENT_EXPOSED:
            w.presentAll = true;
            break;
          default:
            break;
        }
        break;
      case SDL_KEYDOWN:
        Key(event.key, true);
        break;
      case SDL_KEYUP:
        Key(event.key, false);
        break;
      case SDL_RENDER_TARGETS_RESET:  // the enlarged picture is gone
        w.enlargedStale = true;
        w.redraw = true;
        break;
      case SDL_RENDER_DEVICE_RESET:  // every texture is gone
        w.textures.Forget();
        w.redraw = true;
        break;
      default:
        break;
    }
  }
}

void AddChanged(const SDL_Rect& rect) {
  if (rect.w <= 0 || rect.h <= 0) return;
  if (w.changed.w <= 0 || w.changed.h <= 0) {
    w.changed = rect;
    return;
  }
  SDL_UnionRect(&w.changed, &rect, &w.changed);
}

// Where the picture goes in a width x height area in the look: the largest
// 4:3 rectangle, centred, or for pixels the one of its whole factors.
SDL_Rect PictureRect(int width, int height) {
  const LookRect rect = w.look == Look::kPixels
                            ? PlacePixels(Shown().Width(), Shown().Height(), width, height).rect
                            : PictureBox(width, height);
  return SDL_Rect{rect.x, rect.y, rect.width, rect.height};
}

// The rows each source row is drawn as in the look: double-scanned in crt.
int RowRepeat() {
  return w.look == Look::kCrt && Shown().Height() > 0
             ? CrtLines(Shown().Height()) / Shown().Height()
             : 1;
}

// (Re)creates `texture` as width x height if it is not that size; false if it
// cannot.
bool KeepTexture(Texture* texture, int width, int height, int access, SDL_ScaleMode scaling) {
  if (texture->texture && texture->width == width && texture->height == height) return true;
  texture->texture.reset(
      SDL_CreateTexture(w.renderer.get(), SDL_PIXELFORMAT_RGB888, access, width, height));
  texture->width = texture->texture ? width : 0;
  texture->height = texture->texture ? height : 0;
  if (texture->texture) SDL_SetTextureScaleMode(texture->texture.get(), scaling);
  return texture->texture != nullptr;
}

// The crt look's gaps: the level of each row (the same for all three
// channels) multiplied over the picture's rectangle.
void RenderRowMask(const SDL_Rect& target) {
  const int lines = CrtLines(Shown().Height());
  const bool fresh = w.textures.rowMask.width != 1 || w.textures.rowMask.height != target.h ||
                     w.rowMaskLines != lines;
  if (!KeepTexture(&w.textures.rowMask, 1, target.h, SDL_TEXTUREACCESS_STATIC,
                   SDL_ScaleModeNearest))
    return;
  if (fresh) {
    std::vector<uint8_t> levels(size_t(target.h));
    CrtRowLevels(lines, target.h, levels.data());
    std::vector<uint32_t> pixels(levels.size());
    for (size_t y = 0; y < levels.size(); ++y) pixels[y] = levels[y] * 0x010101u;
    if (SDL_UpdateTexture(w.textures.rowMask.texture.get(), nullptr, pixels.data(), 4) != 0 ||
        SDL_SetTextureBlendMode(w.textures.rowMask.texture.get(), SDL_BLENDMODE_MOD) != 0) {
      w.rowMaskLines = 0;  // no gaps this time: made again at the next draw
      return;
    }
    w.rowMaskLines = lines;
  }
  SDL_RenderCopy(w.renderer.get(), w.textures.rowMask.texture.get(), nullptr, &target);
}

// Draws the picture for the renderer's next present: the frame texture to the
// enlarged one (whole factors, nearest neighbour) when it changed, that
// smoothed down into the picture's rectangle.
void RenderPicture() {
  int width = 0, height = 0;
  if (SDL_GetRendererOutputSize(w.renderer.get(), &width, &height) != 0) return;
  const SDL_Rect target = PictureRect(width, height);
  SDL_SetRenderDrawColor(w.renderer.get(), 0, 0, 0, 255);
  SDL_RenderClear(w.renderer.get());
  w.rendered = true;
  if (!w.textures.frame.texture.get() || target.w <= 0 || target.h <= 0) return;
  SDL_Texture* picture = w.textures.frame.texture.get();
  if (w.drawsIntoTextures && w.look != Look::kPixels) {
    // The lines as the picture has them, or double-scanned in crt.
    const int lines = Shown().Height() * RowRepeat();
    const int kx = (target.w + Shown().Width() - 1) / Shown().Width();
    const int ky = (target.h + lines - 1) / lines * (lines / Shown().Height());
    if (w.textures.enlarged.width != Shown().Width() * kx ||
        w.textures.enlarged.height != Shown().Height() * ky)
      w.enlargedStale = true;
    if (KeepTexture(&w.textures.enlarged, Shown().Width() * kx, Shown().Height() * ky,
                    SDL_TEXTUREACCESS_TARGET, SDL_ScaleModeLinear)) {
      if (w.enlargedStale &&
          SDL_SetRenderTarget(w.renderer.get(), w.textures.enlarged.texture.get()) == 0) {
        SDL_RenderCopy(w.renderer.get(), w.textures.frame.texture.get(), nullptr, nullptr);
        SDL_SetRenderTarget(w.renderer.get(), nullptr);
        w.enlargedStale = false;
      }
      if (!w.enlargedStale) picture = w.textures.enlarged.texture.get();
    }
  }
  SDL_RenderCopy(w.renderer.get(), picture, nullptr, &target);
  if (w.look == Look::kCrt) RenderRowMask(target);
}

// The renderer's Draw: what changed of the picture into the frame texture
// (all of it when the whole is to be drawn), then the picture rendered.
void DrawTexture() {
  const bool all = w.redraw;
  w.redraw = false;
  const bool fresh =
      w.textures.frame.width != Shown().Width() || w.textures.frame.height != Shown().Height();
  if (!Shown().Empty() && KeepTexture(&w.textures.frame, Shown().Width(), Shown().Height(),
                                      SDL_TEXTUREACCESS_STREAMING, SDL_ScaleModeNearest)) {
    SDL_Rect part{0, 0, Shown().Width(), Shown().Height()};
    if (!all && !fresh) {
      int first = 0, end = Shown().Height();
      while (first < end && !Shown().ChangedRows()[size_t(first)]) ++first;
      while (end > first && !Shown().ChangedRows()[size_t(end - 1)]) --end;
      part = SDL_Rect{Shown().FirstColumn(), first, Shown().EndColumn() - Shown().FirstColumn(),
                      end - first};
    }
    if (part.w > 0 && part.h > 0) {
      // What could not go into the texture goes in whole at the next draw.
      if (SDL_UpdateTexture(
              w.textures.frame.texture.get(), &part,
              Shown().Pixels() + size_t(part.y) * size_t(Shown().Width()) + size_t(part.x),
              Shown().Width() * 4) != 0)
        w.redraw = true;
      w.enlargedStale = true;
    }
  }
  RenderPicture();  // black until there is a picture
}

// Draws the picture on view into the largest 4:3 rectangle of the window's
// surface (the rest black): only the part that changed, unless the whole
// surface is to be drawn. Present then shows it.
void Draw() {
  if (w.renderer) {
    DrawTexture();
    return;
  }
  SDL_Surface* surface = SDL_GetWindowSurface(w.window.get());
  if (!surface || surface->w <= 0 || surface->h <= 0) return;
  bool all = w.redraw;
  w.redraw = false;
  if (all) {
    SDL_FillRect(surface, nullptr, SDL_MapRGB(surface->format, 0, 0, 0));
    AddChanged(SDL_Rect{0, 0, surface->w, surface->h});
  }
  const SDL_Rect target = PictureRect(surface->w, surface->h);
  if (Shown().Empty() || target.w <= 0 || target.h <= 0) return;
  if (!all && !SDL_RectEquals(&target, &w.lookRect)) {
    // The picture moved (pixels with a picture of another size): black behind it.
    SDL_FillRect(surface, nullptr, SDL_MapRGB(surface->format, 0, 0, 0));
    AddChanged(SDL_Rect{0, 0, surface->w, surface->h});
    all = true;
  }
  w.lookRect = target;
  const SourceChange change{Shown().ChangedRows(), Shown().FirstColumn(), Shown().EndColumn()};
  const SourceChange* part = all ? nullptr : &change;
  ScaleLook scaling;
  scaling.nearest = w.look == Look::kPixels;
  scaling.rowRepeat = RowRepeat();
  if (w.look == Look::kCrt) {
    w.rowLevels.resize(size_t(target.h));
    CrtRowLevels(CrtLines(Shown().Height()), target.h, w.rowLevels.data());
    scaling.rowLevels = w.rowLevels.data();
  }

  // 0x00RRGGBB is SDL's RGB888 (and ARGB8888 with the unused alpha at 0).
  const Uint32 format = surface->format->format;
  TargetRect drawn{0, 0, 0, 0};
  if (format == SDL_PIXELFORMAT_RGB888 || format == SDL_PIXELFORMAT_ARGB8888) {
    if (SDL_MUSTLOCK(surface)) SDL_LockSurface(surface);
    auto* pixels =
        static_cast<uint8_t*>(surface->pixels) + target.y * surface->pitch + target.x * 4;
    drawn = ScaleSharp(Shown().Pixels(), Shown().Width(), Shown().Height(),
                       reinterpret_cast<uint32_t*>(pixels), surface->pitch / 4, target.w, target.h,
                       part, scaling);
    if (SDL_MUSTLOCK(surface)) SDL_UnlockSurface(surface);
  } else {
    w.staging.resize(size_t(target.w) * size_t(target.h));
    drawn = ScaleSharp(Shown().Pixels(), Shown().Width(), Shown().Height(), w.staging.data(),
                       target.w, target.w, target.h, part, scaling);
    SDL_Surface* picture = SDL_CreateRGBSurfaceWithFormatFrom(
        w.staging.data(), target.w, target.h, 32, target.w * 4, SDL_PIXELFORMAT_RGB888);
    if (picture) {
      SDL_Rect from{drawn.x, drawn.y, drawn.width, drawn.height};
      SDL_Rect to{target.x + drawn.x, target.y + drawn.y, drawn.width, drawn.height};
      SDL_BlitSurface(picture, &from, surface, &to);
      SDL_FreeSurface(picture);
    }
  }
  AddChanged(SDL_Rect{target.x + drawn.x, target.y + drawn.y, drawn.width, drawn.height});
}

// Shows what Draw changed in the surface, or all of it when the window was
// uncovered; true if anything was shown.
bool PresentWindow() {
  if (w.renderer) {
    if (w.presentAll && !w.rendered) RenderPicture();
    w.presentAll = false;
    if (!w.rendered) return false;
    SDL_RenderPresent(w.renderer.get());
    w.rendered = false;
    return true;
  }
  if (w.presentAll) {
    w.presentAll = false;
    w.changed = SDL_Rect{0, 0, 0, 0};
    SDL_UpdateWindowSurface(w.window.get());
    return true;
  }
  if (w.changed.w <= 0 || w.changed.h <= 0) return false;
  SDL_UpdateWindowSurfaceRects(w.window.get(), &w.changed, 1);
  w.changed = SDL_Rect{0, 0, 0, 0};
  return true;
}

// What a GL renderer's driver calls itself (empty for other renderers); its
// context is the current one right after the renderer is created.
std::string GlRendererName(const char* rendererName) {
  if (std::strncmp(rendererName, "opengl", 6) != 0) return "";  // opengl, opengles2
  using GetString = const GLubyte*(APIENTRY*)(GLenum);
  auto getString = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString"));
  const GLubyte* name = getString ? getString(GL_RENDERER) : nullptr;
  return name ? reinterpret_cast<const char*>(name) : "";
}

bool PathExists(const char* path) {
  std::error_code error;
  return std::filesystem::exists(path, error);
}

// Takes SDL's first renderer for the window if it draws on a graphics card,
// or whatever renderer was asked for by name (SDL_RENDER_DRIVER); else none,
// and the window keeps its surface.
void StartRenderer() {
  const bool asked = SDL_GetHint(SDL_HINT_RENDER_DRIVER) != nullptr;
  if (!asked && !GraphicsCardPossible(PathExists)) return;
  // Wine's Direct3D names a made-up adapter whatever draws beneath it; its
  // OpenGL names the host's renderer, which tells a software one apart.
  if (!asked && UnderWine()) SDL_SetHint(SDL_HINT_RENDER_DRIVER, "opengl");
  w.renderer.reset(SDL_CreateRenderer(w.window.get(), -1, 0));
  if (!w.renderer) return;
  SDL_RendererInfo info{};
  SDL_GetRendererInfo(w.renderer.get(), &info);
  const std::string gl = GlRendererName(info.name);
  const RendererFacts facts{info.name, (info.flags & SDL_RENDERER_SOFTWARE) != 0,
                            gl.empty() ? nullptr : gl.c_str()};
  if (!asked && !DrawsOnGraphicsCard(facts)) {
    w.renderer.reset();
    return;
  }
  w.drawsIntoTextures = (info.flags & SDL_RENDERER_TARGETTEXTURE) != 0;
  w.presenter = std::string("renderer ") + info.name + (gl.empty() ? "" : " (" + gl + ")");
  FollowDisplay();
}

// SDL falls back to drivers that draw nowhere when it finds no display; they
// count as a display only when asked for by name.
bool OnARealDisplay() {
  const char* driver = SDL_GetCurrentVideoDriver();
  if (!driver) return false;
  std::string name = driver;
  if (name != "offscreen" && name != "dummy" && name != "evdev") return true;
  const char* asked = SDL_getenv("SDL_VIDEODRIVER");
  return asked && name == asked;
}

}  // namespace

bool SdlBackendStart() {
  host::OpenClosedStandardStreams();
  // SIGINT, SIGTERM and SIGHUP end the program at its next event check, with
  // 128 + the signal (SDL's own handlers would make them a close, exit 0).
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  host::NoteSignals();
  // Where SDL shows the surface through a texture of its own, that must not
  // wait for the monitor either.
  SDL_SetHint(SDL_HINT_RENDER_VSYNC, "0");
  UseBinaryStandardStreams();  // the intro's texts are the same bytes on every system
#ifdef __linux__
  if (!SDL_getenv("SDL_VIDEODRIVER")) {
    // Only the displays the environment names (and the console), so that no
    // library complains about one that is not there. Elsewhere SDL's own
    // choice is the system's display.
    std::string drivers;
    if (SDL_getenv("DISPLAY")) drivers += "x11,";
    if (SDL_getenv("WAYLAND_DISPLAY")) drivers += "wayland,";
    drivers += "KMSDRM";
    SDL_SetHint(SDL_HINT_VIDEODRIVER, drivers.c_str());
  }
#endif
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0 || !OnARealDisplay()) {
    std::fprintf(stderr,
                 "farhaven: no display to open a window on; farhaven-render plays the intro "
                 "without one\n");
    return false;
  }
  // X11 takes the finished picture as it is (shared memory), with no 3D
  // context that would copy it once more, and in software where there is no
  // graphics card. Other drivers keep SDL's own choice (Wayland needs a texture).
  if (std::string(SDL_GetCurrentVideoDriver()) == "x11")
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  // Hidden until it is known how it shows its pictures: a GL renderer may
  // create the window anew.
  w.window.reset(SDL_CreateWindow("Farhaven", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                  kStartWidth, kStartHeight,
                                  SDL_WINDOW_RESIZABLE | SDL_WINDOW_HIDDEN));
  if (w.window) StartRenderer();
  if (!w.window || (!w.renderer && !SDL_GetWindowSurface(w.window.get()))) {
    std::fprintf(stderr,
                 "farhaven: cannot open a window (%s); farhaven-render plays the intro without "
                 "one\n",
                 SDL_GetError());
    return false;
  }
  if (const char* report = SDL_getenv("FARHAVEN_FRAME_REPORT"))
    w.frameReport.reset(std::fopen(report, "w"));
  SDL_SetWindowMinimumSize(w.window.get(), 320, 240);
  UpdateTitle();
  SDL_ShowWindow(w.window.get());
  Draw();
  PresentWindow();
  w.run.Start();
  return true;
}

void SdlSetLook(Look chosen) {
  w.look = chosen;
  w.redraw = true;
  w.enlargedStale = true;
}

Look SdlLook() {
  return w.look;
}

const char* SdlPresenterName() {
  return w.presenter.c_str();
}

SdlFrameStatistics SdlStatistics() {
  const realtime::Statistics& stats = w.run.Stats();
  SdlFrameStatistics all{};
  all.boundaries = stats.boundaries;
  all.missed = stats.missed;
  all.presents = stats.presents;
  all.meanDeviationMs = stats.LateMeanMs();
  all.maxDeviationMs = stats.lateMaxMs;
  SoundDrift drift = SdlAudioDriftStatistics();
  all.driftBoundaries = drift.boundaries;
  all.lastDriftMs = drift.lastMs;
  all.maxDriftMs = drift.maxMs;
  all.leastPeriodScale = drift.leastScale;
  all.mostPeriodScale = drift.mostScale;
  all.deviceRateShare = drift.deviceRateShare;
  return all;
}

namespace {

int64_t WindowHost::NowNs() {
  return SteadyNs();
}

void WindowHost::SleepUntil(int64_t dueNs) {
  ::SleepUntil(TimeOf(dueNs));
}

void WindowHost::Ready(const realtime::PictureCache&, const vga::Picture&, bool pictureChanged) {
  if (pictureChanged || w.redraw) Draw();
}

bool WindowHost::Present() {
  return PresentWindow();
}

void WindowHost::ShowAll(const realtime::PictureCache&, const vga::Picture&, bool) {
  w.redraw = true;
  Draw();
  PresentWindow();
  ReportFrameOnView();
}

double WindowHost::FollowSound(uint64_t boundary, int64_t dueNs, uint32_t) {
  return SdlAudioFollowModule(boundary, TimeOf(dueNs));
}

// The sound device stops while paused or replaying, and goes on from the same sample.
void WindowHost::SoundPlays(bool plays) {
  if (plays == w.soundPlays) return;
  w.soundPlays = plays;
  SdlAudioPause(!plays);
}

void WindowHost::RestartSound(uint64_t position) {
  SdlAudioRestart(position);
}

void WindowHost::AfterBoundary(bool) {
  ReportFrameOnView();
  HandleEvents(0);
}

// While paused the picture holds and nothing passes; the window still answers.
void WindowHost::WhilePaused() {
  if (w.redraw) Draw();
  PresentWindow();
  SDL_WaitEventTimeout(nullptr, 10);
  HandleEvents(0);
}

void WindowHost::Changed() {
  UpdateTitle();
}

}  // namespace

void SdlBackendPlay(const viewer::RunPlan& first, bool startPaused) {
  w.run.PauseAtStart(startPaused);
  viewer::RunPlan plan = first;
  plan.sound = SdlAudioAvailable();
  // Each run after the first starts with the sound held until its replay ends.
  viewer::Play(plan, [] {
    w.atFinalScreen = false;
    w.run.RunStarts();
  });
}

uint32_t BackendBoundary() {
  return w.run.Boundary();
}

void BackendWaitKey() {
  viewer::WaitKeyThroughBoundaries();
}

bool BackendHasSound() {
  return SdlAudioAvailable();
}

void BackendChapter(const char* name) {
  viewer::ChapterMarked(name);
  if (!viewer::Replaying()) {
    ReportChapter(name);
    UpdateTitle();
  }
}

void BackendExit(int code) {
  if (viewer::Replaying()) {
    viewer::ReplayExit();  // the run ended before the frame asked for
    w.run.HandOver();
  }
  // The final screen (the platform has closed the last frame) stays until a
  // key or the window is closed; it is drawn again only when the window
  // needs it. A move replays the run from here too, so the sound stays open.
  w.run.TakePicture(vga::ComposePicture());
  w.redraw = true;
  w.windowKeys.Reset();
  w.atFinalScreen = true;
  w.run.SetPaused(false);
  uint64_t seen = w.keysDelivered;
  while (w.keysDelivered == seen) {
    if (w.redraw) Draw();
    PresentWindow();
    SDL_WaitEventTimeout(nullptr, 100);
    HandleEvents(code);
  }
  Quit(code);
}
