// ObjectScene: the wire object turning about all three axes, six captions
// taking turns at the top left, and from frame 901 a glow smearing the lines
// under the sharp text. 1,401 frames; only the first 1,101 are paced.
#include "scenes/object_scene.h"

#include <cstring>

#include "object3d/object3d.h"
#include "pc/services.h"
#include "present/glyph_text.h"
#include "present/present.h"
#include "startup/assets.h"

namespace {

constexpr auto kLine1 = SmallText("Hello from the Farhaven crew!");
constexpr auto kLine2 = SmallText("Relax now.");
constexpr auto kLine3 = SmallText("All lines, no polygons.");
constexpr auto kLine4 = SmallText("Greetings to every demo crew");
constexpr auto kLine5 = SmallText("Keep cool!");
constexpr auto kLine6 = SmallText("Next, a tunnel");
static_assert(kLine1.glyphs == 29 && kLine2.glyphs == 10 && kLine3.glyphs == 23);
static_assert(kLine4.glyphs == 28 && kLine5.glyphs == 10 && kLine6.glyphs == 14);

struct Caption {
  const uint8_t* text;
  uint16_t y;
  uint16_t first, last;  // frames, both included
};

// In drawing order; at frames 400, 600, 800, 1000 and 1200 two lines share the screen.
const Caption kCaptions[] = {
    {kLine1.data(), 10, 210, 400},   {kLine2.data(), 20, 400, 600},
    {kLine3.data(), 10, 600, 800},   {kLine4.data(), 20, 800, 1000},
    {kLine5.data(), 10, 1000, 1200}, {kLine6.data(), 20, 1200, 1400},
};

constexpr uint16_t kFrames = 1401;
constexpr uint16_t kLastGlowless = 900;
constexpr uint16_t kLastPaced = 1100;

}  // namespace

void ObjectPass(uint16_t i) {
  ++ObjectPose.angleX;
  ++ObjectPose.angleY;
  ++ObjectPose.angleZ;
  DrawObject();
  if (i > kLastGlowless) GlowFilter();
  // Drawn after the glow, so the text stays sharp.
  for (const Caption& caption : kCaptions) {
    if (i >= caption.first && i <= caption.last) DrawGlyphText(1, caption.y, caption.text);
  }
}

void ObjectScene() {
  SetPalette(ObjectPalette);
  ObjectPose = {.angleX = 0,
                .angleY = 0,
                .angleZ = 128,  // a quarter turn
                .scaleX = 512,
                .scaleY = 432,
                .scaleZ = 512,
                .offsetX = 0,
                .offsetY = -512,
                .offsetZ = -7680};
  TypingDelay = 0;
  TextTarget = ObjectFrame;
  for (uint16_t i = 0; i < kFrames; ++i) {
    ObjectPass(i);
    std::memcpy(ScreenBuffer, ObjectFrame, kFrameBytes);
    CountWork(Work::kBytesToScreen, kFrameBytes);
    std::memset(ObjectFrame, 0, kFrameBytes);
    CountWork(Work::kBytesCleared, kFrameBytes);
    // The last 300 frames run unpaced, as fast as they can be drawn.
    if (i <= kLastPaced) WaitFrame();
  }
}
