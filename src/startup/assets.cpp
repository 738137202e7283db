// The start-up data: every pointer is set once by LoadAssets.
#include "startup/assets.h"

LetterLine LetterLines[4];

TunnelParticle* ParticlePool = nullptr;
uint16_t* AnglePermutation = nullptr;
uint8_t* TableauPicture = nullptr;
uint8_t* PlanetPicture = nullptr;

uint8_t* LandMap = nullptr;
uint8_t* WaveTable = nullptr;

uint8_t* FlagLogo = nullptr;
uint8_t* FlagPalette = nullptr;
uint8_t* FlagPicture = nullptr;
uint8_t* RotozoomTexture = nullptr;
int16_t* SinCosTables = nullptr;
uint8_t* TitlePicture = nullptr;

uint8_t* ZepPortrait = nullptr;
uint8_t* TuvaPortrait = nullptr;

uint8_t* ObjectPoints = nullptr;
uint8_t* ObjectFaces = nullptr;
uint8_t* ObjectNormals = nullptr;
uint32_t ObjectNormalsSize = 0;
uint8_t* ObjectPalette = nullptr;
uint16_t ObjectPointCount = 0;
uint16_t ObjectFaceCount = 0;
int32_t* TransformedPoints = nullptr;
uint8_t* ObjectFrame = nullptr;
uint8_t* PointShades = nullptr;
int16_t* TriangleCorners = nullptr;
int32_t* ScreenPoints = nullptr;

uint32_t ShuffleState = 0;
