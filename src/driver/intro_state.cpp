// ResetIntroState: everything the intro keeps from one frame to the next, back
// to its value at program start, so that a run can start again within the
// process and play exactly as the first one did.
#include "driver/run_intro.h"
#include "object3d/object3d.h"
#include "present/present.h"
#include "scenes/flag_scene.h"
#include "scenes/ripple_scene.h"
#include "scenes/rotozoom_scene.h"
#include "scenes/tunnel_scene.h"
#include "startup/assets.h"

namespace {

// The blocks and files of the run before: LoadAssets takes them all again.
void ClearAssetPointers() {
  for (LetterLine& line : LetterLines) line = LetterLine{};
  ParticlePool = nullptr;
  AnglePermutation = nullptr;
  TableauPicture = PlanetPicture = nullptr;
  LandMap = WaveTable = nullptr;
  FlagLogo = FlagPalette = FlagPicture = nullptr;
  RotozoomTexture = nullptr;
  SinCosTables = nullptr;
  TitlePicture = nullptr;
  ZepPortrait = TuvaPortrait = nullptr;
  ObjectPoints = ObjectFaces = ObjectNormals = ObjectPalette = nullptr;
  ObjectNormalsSize = 0;
  ObjectPointCount = ObjectFaceCount = 0;
  TransformedPoints = nullptr;
  ObjectFrame = nullptr;
  PointShades = nullptr;
  TriangleCorners = nullptr;
  ScreenPoints = nullptr;
  BackBuffer = nullptr;
  LargeFont = SmallFont = nullptr;
  BlitSource = nullptr;
  TextTarget = nullptr;
}

}  // namespace

void ResetIntroState() {
  ClearAssetPointers();
  ShuffleState = 0;  // the permutation of the tunnel's angles repeats
  for (uint8_t& v : WorkPalette) v = 0;
  TextColourBase = 0;
  TypingDelay = 0;
  LineColour = 0;
  ObjectPose = ObjectPoseRecord{};
  for (auto& row : ObjectMatrix)
    for (int32_t& v : row) v = 0;
  TunnelState = TunnelStateRecord{};
  RippleState = RippleStateRecord{};
  FlagPhase = 0;
  // The rotozoom sets its own state when it starts; these are its values
  // before that, as at program start.
  RotozoomCentreU = 32768;
  RotozoomCentreV = 0;
  RotozoomAngle = 255;
  RotozoomZoom = 250;
  RotozoomZoomStep = 1;
  RotozoomAngleStep = 1;
}
