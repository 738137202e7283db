// "image.dat": the ringed planet that zooms out of the tunnel's centre.
// A banded gas giant, its belts stirred by turbulence, a great storm at the
// middle of the picture (the part that fills the screen at the end of the
// zoom): a red vortex whose spiral arms wind in to a pale eye, the belts
// bending and winding round it. Rings tilted across it throw their shadow on
// the body. Rendered with an alpha channel at 160 x 100: where nothing is,
// the picture's see-through ground.
#version 3.7;
global_settings { assumed_gamma 1.0 }
#include "transforms.inc"

#declare W = 160;
#declare H = 100;
#declare R = 29;  // the planet's radius in picture pixels
#ifndef (SunY) #declare SunY = -60; #end

camera {
  orthographic
  location <0, 0, -200>
  look_at <0, 0, 0>
  right x * W
  up y * H
}
background { rgbt <0, 0, 0, 1> }

// The body's tilt: its poles lean to the right and towards the viewer, so
// the rings open up and the bands curve across the face.
#declare Tilt = transform { rotate <-17, 0, 0> rotate <0, 0, -14> }

// The sun, to the left and in front, a little below the ring plane, so that
// the rings' shadow falls on the face as a dark band between the storm and the
// near arc, where the viewer, who looks from above the plane, can see it.
light_source { vtransform(<-800, SunY, -520>, Tilt) rgb 1.5 parallel point_at <0, 0, 0> }
// The rings take their light from the same side but above the plane, the face
// the viewer sees.
#declare RingSun = light_source { vtransform(<-800, 110, -520>, Tilt) rgb 1.35 parallel point_at <0, 0, 0> }

#declare StormY = 0.24 * R;  // the storm sits at the middle of the picture once tilted
#declare StormZ = -0.97 * R;
#declare StormW = 16;  // the storm's half width and half height on the face
#declare StormH = 8.5;

// The storm's vortex: round it the cloud deck turns, most at the eye and
// dying out a few storm radii away, so the belts bend round the oval and the
// storm's own clouds wind into spiral arms. StormU and StormV are a point's
// place in the storm's oval (1 at its edge), Twist the angle it is turned by;
// SwirlX and SwirlY give the point that the turning brings there.
#declare StormU = function(x, y) { x / StormW }
#declare StormV = function(x, y) { (y - StormY) / StormH }
#declare StormR = function(x, y) { sqrt(StormU(x, y) * StormU(x, y) + StormV(x, y) * StormV(x, y)) }
#declare Twist = function(x, y) { 5.5 * exp(-pow(StormR(x, y) / 1.15, 2)) + 0.9 * exp(-pow(StormR(x, y) / 2.6, 2)) }
#declare SwirlX = function(x, y) {
  StormW * (StormU(x, y) * cos(Twist(x, y)) - StormV(x, y) * sin(Twist(x, y))) }
#declare SwirlY = function(x, y) {
  StormY + StormH * (StormU(x, y) * sin(Twist(x, y)) + StormV(x, y) * cos(Twist(x, y))) }
// Belts push aside round the storm: near it a point shows the belt that lies
// nearer the storm's latitude, so the belts bow out above and below the oval.
#declare BendY = function(x, y) {
  StormY + (y - StormY) * (1 - 0.55 * exp(-pow(StormU(x, y) / 2.2, 2) - pow(StormV(x, y) / 2.4, 2))) }

// Latitude bands: creams, tans and rusts, stirred along their length, with
// fine streaks of their own so that up close they are not flat.
#declare BandPattern = function { pattern {
  gradient y
  turbulence <0.12, 0.015, 0.12> octaves 4 omega 0.55 lambda 2.2
  scale 2 * R translate -R * y
} }
#declare Streaks = function { pattern { bozo turbulence 0.6 octaves 3 scale <6, 0.9, 6> } }
#declare Bands = pigment {
  function {
    BandPattern(SwirlX(x, BendY(x, y)), SwirlY(x, BendY(x, y)), z) +
    0.035 * (Streaks(SwirlX(x, y), SwirlY(x, y), z) - 0.5) }
  color_map {
    [0.00 rgb <0.60, 0.26, 0.10>]
    [0.07 rgb <0.96, 0.62, 0.38>]
    [0.15 rgb <0.70, 0.34, 0.14>]
    [0.22 rgb <0.98, 0.48, 0.14>]
    [0.30 rgb <0.46, 0.14, 0.05>]
    [0.36 rgb <0.94, 0.58, 0.32>]
    [0.45 rgb <1.00, 0.72, 0.50>]
    [0.52 rgb <0.80, 0.34, 0.10>]
    [0.58 rgb <0.42, 0.12, 0.04>]
    [0.64 rgb <0.92, 0.50, 0.20>]
    [0.72 rgb <1.00, 0.68, 0.42>]
    [0.80 rgb <0.64, 0.30, 0.14>]
    [0.88 rgb <0.90, 0.52, 0.26>]
    [1.00 rgb <0.60, 0.26, 0.10>]
  }
}

// The storm: a red oval, darkest at its rim, with two spiral arms of orange
// and cream cloud winding in to a pale eye, dark red lanes between them, all
// broken up by turbulence so that close up it is cloud, not rings.
#declare StormNoise = function { pattern { bozo turbulence 0.3 scale 3.5 } }
#declare StormFine = function { pattern { wrinkles scale 1.6 } }
#declare StormArms = function(x, y, z) {
  0.5 + 0.5 * sin(2 * atan2(StormV(x, y), StormU(x, y)) - 10 * StormR(x, y) +
                  3.2 * (StormNoise(x, y, z) - 0.5) + 1.2 * (StormFine(x, y, z) - 0.5)) }
#declare Storm = pigment {
  function {
    0.3 * (1 - min(1, StormR(x, y))) + 0.55 * StormArms(x, y, z) +
    0.15 * StormNoise(SwirlX(x, y) * 1.6, SwirlY(x, y) * 1.6, z) }
  color_map {
    [0.00 rgb <0.30, 0.02, 0.01>]
    [0.25 rgb <0.58, 0.04, 0.02>]
    [0.45 rgb <0.90, 0.12, 0.03>]
    [0.62 rgb <1.00, 0.30, 0.05>]
    [0.78 rgb <1.00, 0.52, 0.16>]
    [0.92 rgb <1.00, 0.74, 0.44>]
    [1.00 rgb <1.00, 0.86, 0.64>]
  }
}
// Where the storm shows: its oval with a ragged, wound edge, and a dark
// rust rim between it and the belts.
#declare StormShape = function { pattern {
  spherical turbulence 0.25 octaves 3
  scale <StormW, StormH, 9>
} }
#declare StormMask = function(x, y, z) {
  min(1, max(0, (StormShape(SwirlX(x, y), SwirlY(x, y) - StormY, z - StormZ) - 0.06) * 5)) }

sphere { 0, R
  texture {
    pigment {
      function { StormMask(x, y, z) }
      pigment_map {
        [0.00 Bands]
        [0.45 rgb <0.36, 0.06, 0.03>]
        [0.80 Storm]
      }
    }
    finish { ambient 0.05 diffuse 0.95 brilliance 1.2 }
  }
  transform Tilt
}

// The rings: a dim inner band that reaches in to the planet, the bright
// main band, a dark but not empty gap and an outer band, in cyans shaded in
// broad steps; they pass behind the planet above and in front of it below,
// and cast their shadow across the body. No part of them is clear, so that
// no hole inside them is left to fill.
light_group {
light_source { RingSun }
disc { 0, y, 2.6 * R, 1.04 * R
  texture {
    pigment {
      cylindrical
      // cylindrical runs 1 at the axis to 0 at radius 1.
      color_map {
        [0.00 rgbt <0.10, 0.95, 0.95, 0.1>]
        [0.10 rgbt <0.30, 1.00, 1.00, 0.0>]
        [0.17 rgbt <0.05, 0.80, 0.80, 0.1>]
        [0.19 rgbt <0.02, 0.26, 0.30, 0.2>]
        [0.23 rgbt <0.02, 0.26, 0.30, 0.2>]
        [0.25 rgbt <0.20, 1.00, 1.00, 0.0>]
        [0.36 rgbt <0.00, 0.70, 0.70, 0.0>]
        [0.42 rgbt <0.00, 0.42, 0.46, 0.1>]
        [0.50 rgbt <0.02, 0.24, 0.32, 0.2>]
        [0.60 rgbt <0.02, 0.18, 0.26, 0.3>]
      }
      scale 2.6 * R
    }
    finish { ambient 0.5 emission 0.05 diffuse 0.8 }
  }
  transform Tilt
}
global_lights off
}
