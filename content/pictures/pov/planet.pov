// "image.dat": the ringed planet that zooms out of the tunnel's centre.
// A banded gas giant, its belts stirred by turbulence, a great storm at the
// middle of the picture (the part that fills the screen at the end of the
// zoom), rings tilted across it that throw their shadow on the body, and a
// few stars. Rendered with an alpha channel at 160 x 100: where
// nothing is, the picture's see-through ground.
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

// Latitude bands: creams, tans and rusts, stirred along their length.
#declare Bands = pigment {
  gradient y
  turbulence <0.12, 0.015, 0.12> octaves 3 omega 0.5 lambda 2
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
  scale 2 * R translate -R * y
}

// The storm: a red oval in clean rings, a dark red rim around a red eye with
// a pale core, so that it reads as one shape when it fills the screen.
#declare Storm = pigment {
  spherical
  color_map {
    [0.00 rgb <0.55, 0.06, 0.02>]
    [0.30 rgb <0.55, 0.06, 0.02>]
    [0.42 rgb <0.92, 0.16, 0.04>]
    [0.70 rgb <0.98, 0.30, 0.08>]
    [0.86 rgb <1.00, 0.62, 0.36>]
    [1.00 rgb <1.00, 0.70, 0.46>]
  }
  scale <13, 6.5, 9>
}
#declare StormAt = <0, 0.24 * R, -0.97 * R>;  // at the middle of the picture once tilted
#declare StormShape = function { pigment {
  spherical
  color_map { [0 rgb 0] [0.12 rgb 0] [0.2 rgb 1] [1 rgb 1] }
  scale <13, 6.5, 9> translate StormAt
} }

sphere { 0, R
  texture {
    pigment {
      function { StormShape(x, y, z).red }
      pigment_map {
        [0 Bands]
        [1 Storm translate StormAt]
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
