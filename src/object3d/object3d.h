// The rotating object: fixed-point sine, the pose and its matrix, the
// transformation, projection and shading of the points, and the wireframe
// drawing into the ObjectFrame. Fixed point throughout: 512 is 1.0.
#pragma once

#include <cstdint>

// ---- Fixed point and sine ------------------------------------------------------

// Entry i is the nearest integer to 512 sin(i pi / 256): a quarter wave, 0 to 512.
extern const int16_t QuarterSine[129];

// 512 steps per turn; only the low 9 bits of the angle count.
int32_t Sine(int32_t angle);
int32_t Cosine(int32_t angle);

// a · b: the exact 64-bit product shifted right by 9 with sign (rounded towards
// minus infinity), kept to 32 bits.
int32_t FixedMul(int32_t a, int32_t b);

// ---- Pose, matrix and points ---------------------------------------------------

struct ObjectPoseRecord {
  uint16_t angleX;  // 512 per turn
  uint16_t angleY;
  uint16_t angleZ;
  int32_t scaleX;   // screen-x row, 512 = 1.0
  int32_t scaleY;   // screen-y row
  int32_t scaleZ;   // depth row
  int32_t offsetX;  // move after the rotation, in point units
  int32_t offsetY;
  int32_t offsetZ;
};

extern ObjectPoseRecord ObjectPose;
// Rows 0, 1, 2: screen x, screen y, depth; column 3: the move. Row 3 is unused.
extern int32_t ObjectMatrix[4][4];

void BuildObjectMatrix();
// (x, y, z) through the ObjectMatrix, move included, into out[0..2].
void TransformPoint(int32_t x, int32_t y, int32_t z, int32_t* out);
// transformed (x', y', z') -> screen (x, y); unchanged when the divisor is 0.
void ProjectPoint(const int32_t* transformed, int32_t* screen);
// One colour index per point from its normal, into PointShades.
void ShadePoints();
// The first steps of each frame: BuildObjectMatrix, every point transformed,
// every point projected, ShadePoints.
void TransformObject();

// ---- Wireframe -----------------------------------------------------------------

extern uint8_t LineColour;  // the colour DrawLine writes, set once per face

// Transforms, projects and shades the mesh and draws its faces into the ObjectFrame.
void DrawObject();
// Bresenham from (x0, y0) to (x1, y1), both ends drawn, into the ObjectFrame.
void DrawLine(int16_t x0, int16_t y0, int16_t x1, int16_t y1);
// The in-place smear over the ObjectFrame.
void GlowFilter();
