// Everything loaded and built once at start-up: the asset files, the working
// blocks of the scenes and the start-up tables. Nothing here is released.
#pragma once

#include <cstdint>

// ---- Opening-scene letters ---------------------------------------------------

struct LetterState {
  int8_t heightStep;  // +1 or -1 per frame
  int8_t widthStep;   // +1 or -1 per frame
  uint8_t height;
  uint8_t width;
  uint16_t x;  // anchor column; the glyph box is centred on (x + 6, y + 6)
  uint16_t y;  // anchor row
};
static_assert(sizeof(LetterState) == 8);

struct LetterLine {
  const uint8_t* text;   // GlyphText of the large font
  LetterState* letters;  // one per glyph, taken by InitLetterLine
};

extern LetterLine LetterLines[4];

// ---- Tunnel ----------------------------------------------------------------------

struct TunnelParticle {
  int16_t x;            // world units
  int16_t y;            // world units, positive downwards
  uint16_t depth;       // 0: free slot; 8 to 512 in flight
  uint16_t lastOffset;  // BackBuffer offset last plotted
};
static_assert(sizeof(TunnelParticle) == 8);

constexpr int kParticleCount = 5120;

extern TunnelParticle* ParticlePool;  // 5,120 records, zero-filled at start-up
extern uint16_t* AnglePermutation;    // 256 words, a shuffled order of 0..255
extern uint8_t* TableauPicture;       // "TABLEAU.DAT", 320 x 200
extern uint8_t* PlanetPicture;        // "image.dat" doubled to 320 x 200

// ---- Ripple ----------------------------------------------------------------------

extern uint8_t* LandMap;    // "Land.dat": 32 rows of 160 bytes
extern uint8_t* WaveTable;  // "Waves.dat": 64 rows of 128 bytes

// ---- Flag, rotozoom and final picture ------------------------------------------

extern uint8_t* FlagLogo;         // "HRVNEW2.DAT", 160 x 100
extern uint8_t* FlagPalette;      // "HRVNEW2.PAL", 768 bytes
extern uint8_t* FlagPicture;      // FlagLogo doubled to 320 x 200
extern uint8_t* RotozoomTexture;  // 256 x 256
extern int16_t* SinCosTables;     // "sincos.rot": S, C, CY, SY, 256 entries each
extern uint8_t* TitlePicture;     // "farhaven.dat" doubled to 320 x 200

// ---- Credits portraits -----------------------------------------------------------

extern uint8_t* ZepPortrait;   // "ZEP.DAT", 76 x 93
extern uint8_t* TuvaPortrait;  // "TUVA.DAT", 82 x 97

// ---- Object --------------------------------------------------------------------

extern uint8_t* ObjectPoints;       // "HRMOBI03.PTS": count N, then 16-byte records
extern uint8_t* ObjectFaces;        // "HRMOBI03.FAC": count F, then 6-byte faces
extern uint8_t* ObjectNormals;      // "HRMOBI03.NOR": 16-byte records, no count
extern uint32_t ObjectNormalsSize;  // bytes in the normals file
extern uint8_t* ObjectPalette;      // "3DFHV.PAL", first 768 bytes used
extern uint16_t ObjectPointCount;   // N
extern uint16_t ObjectFaceCount;    // F
extern int32_t* TransformedPoints;  // N x (x', y', z')
extern uint8_t* ObjectFrame;        // 320 x 200, the object scene's own frame
extern uint8_t* PointShades;        // N colour indices
extern int16_t* TriangleCorners;    // three 8-byte corner records
extern int32_t* ScreenPoints;       // N x (x, y)

// ---- Start-up ----------------------------------------------------------------------

// Takes every block and loads every asset in the start-up order; false when an
// allocation failed (the blocks taken so far stay).
bool LoadAssets();

// LoadFile, and then a file shorter than what the intro reads from it is
// corrupt: "    ■ File Corrupt : NAME" and exit code 1.
uint8_t* LoadAsset(const char* name, uint32_t* size = nullptr);

// (S x 129 + 361962E9h) mod 2^32, then (S >> 16) mod n.
uint16_t ShuffleRandom(uint16_t n);
extern uint32_t ShuffleState;  // S, 0 at program start

// Half picture (160 x 100) -> 2 x 2 squares of a 320 x 200 block.
void DoublePicture(const uint8_t* half, uint8_t* full);

// Takes the line's LetterState array and fills it; false when the allocation failed.
bool InitLetterLine(LetterLine& line, uint16_t xBase, uint16_t y);

// FlagPicture squeezed to 256 columns in rows 0 to 199, colour 156 below.
void BuildRotozoomTexture();
