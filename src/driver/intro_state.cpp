// ResetIntroState: everything the intro keeps from one frame to the next, back
// to its value at program start, so that a run can start again within the
// process and play exactly as the first one did.
//
// Each piece of state is defined without a start value of its own beyond its
// type's: zero or null, or the default members of its record (TunnelState,
// RippleState, RotozoomState, ObjectPose). A fresh value of its type is then
// its start value, and the reset below assigns one to each.
#include <cstddef>

#include "driver/run_intro.h"
#include "object3d/object3d.h"
#include "present/present.h"
#include "scenes/flag_scene.h"
#include "scenes/ripple_scene.h"
#include "scenes/rotozoom_scene.h"
#include "scenes/tunnel_scene.h"
#include "startup/assets.h"

namespace {

// A fresh value of its type into each of `state`, element by element for arrays.
template <typename T>
void ToStart(T& state) {
  state = T{};
}
template <typename T, size_t N>
void ToStart(T (&states)[N]) {
  for (T& state : states) ToStart(state);
}
template <typename... T>
void ToStart(T&... states) {
  (ToStart(states), ...);
}

}  // namespace

void ResetIntroState() {
  // The blocks and files of the run before: LoadAssets takes them all again.
  ToStart(LetterLines, ParticlePool, AnglePermutation, TableauPicture, PlanetPicture, LandMap,
          WaveTable, FlagLogo, FlagPalette, FlagPicture, RotozoomTexture, SinCosTables,
          TitlePicture, ZepPortrait, TuvaPortrait);
  ToStart(ObjectPoints, ObjectFaces, ObjectNormals, ObjectPalette, ObjectNormalsSize,
          ObjectPointCount, ObjectFaceCount, TransformedPoints, ObjectFrame, PointShades,
          TriangleCorners, ScreenPoints);
  ToStart(BackBuffer, LargeFont, SmallFont, BlitSource, TextTarget);

  // The state the scenes and their procedures carry from frame to frame.
  ToStart(ShuffleState);  // the permutation of the tunnel's angles repeats
  ToStart(WorkPalette, TextColourBase, TypingDelay, LineColour);
  ToStart(ObjectPose, ObjectMatrix);
  ToStart(TunnelState, RippleState, FlagPhase);
  // The rotozoom starts from a fresh record itself; this is its value before
  // that, as at program start.
  ToStart(RotozoomState);
}
