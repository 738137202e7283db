// "farhaven.dat": the title, "FARHAVEN" in fire-lit metal on black.
//
// Rendered in two passes by scripts/render-pictures.sh:
//   Pass=0  the letters and the rule beneath them, white on black, at four
//           times the picture's size; the script makes of it the height map
//           title-height.png (a chamfer along every edge rising to a flat
//           face) and the halo title-glow.png.
//   Pass=1  the height map lit in greys at 160 x 100: the light of each
//           pixel, which the final palette turns into fire (black, dark reds,
//           oranges, light yellows).
// Picture coordinates: x 0..160 to the right, y 0..100 upwards.
#version 3.7;
#ifndef (Pass) #declare Pass = 1; #end
global_settings { assumed_gamma 1.0 }

#declare W = 160;
#declare H = 100;

#macro Lettering(Face, Str, Width, CapHeight, Cx, Baseline)
  #local T = text { ttf Face Str 1, 0 }
  #local Mn = min_extent(T);
  #local Mx = max_extent(T);
  object { T
    translate <-(Mn.x + Mx.x) / 2, 0, 0>
    scale <Width / (Mx.x - Mn.x), CapHeight / Mx.y, 1>
    translate <Cx, Baseline, 0> }
#end

// The letters span 85 % of the width; the typed line's rows (below row 86
// from the top) stay black.
#declare Letters = Lettering("DejaVuSans-Bold.ttf", "FARHAVEN", 136, 31, W / 2, 38)
#declare RuleY = 31;

camera {
  orthographic
  location <W / 2, H / 2, -100>
  look_at <W / 2, H / 2, 0>
  right x * W
  up y * H
}

#switch (Pass)
#case (0)
  background { rgb 0 }
  object { Letters pigment { rgb 1 } finish { ambient 0 emission 1 diffuse 0 } }
#break
#else
  background { rgb 0 }
  // The metal: the height map in x-z, turned so that it rises towards the
  // camera; its face glows like a hot plate, streaked as flames rise.
  height_field {
    png "title-height.png" smooth water_level 0.01
    scale <W, 1.5, H>
    rotate -90 * x
    texture {
      // Hotter towards the letters' feet, as if the fire burned below them:
      // a smooth rise of light up the face, with no grain.
      pigment {
        gradient y
        color_map { [0 rgb 1] [1 rgb 0.55] }
        scale 31 translate 38 * y
      }
      finish { ambient 0 emission 0.3 diffuse 0.85 }
    }
  }
  // The halo behind the letters: the blurred letters, glowing on black.
  plane { z, 0.5
    pigment { image_map { png "title-glow.png" interpolate 2 } scale <W, H, 1> }
    finish { ambient 0 emission 0.11 diffuse 0 }
  }
  // The emblem behind the letters: a low sun that fills the frame from the
  // top down to the typed line's rows, hot at its crown and cooling towards
  // the horizon, its lower half cut into bars that widen as they sink.
  #declare SunY = 46;
  #declare SunR = 53;
  difference {
    cylinder { <W / 2, SunY, 0.3>, <W / 2, SunY, 0.35>, SunR }
    box { <-1, -1, 0>, <W + 1, 15, 1> }
    #for (I, 0, 6)
      #local Top = SunY - 2 - I * (I + 5) * 0.52;
      box { <-1, Top - 0.7 - 0.45 * I, 0>, <W + 1, Top, 1> }
    #end
    pigment {
      gradient y
      color_map { [0 rgb 0.11] [0.55 rgb 0.19] [1 rgb 0.32] }
      scale 2 * SunR translate (SunY - SunR) * y
    }
    finish { ambient 0 emission 1 diffuse 0 }
  }
  // The rule: a hot wire that fades towards its ends.
  cylinder { <W / 2 - 62, RuleY, -0.2>, <W / 2 + 62, RuleY, -0.2>, 0.75
    pigment { gradient x color_map { [0 rgb 0] [0.5 rgb 1] [1 rgb 0] } scale 124 translate <W / 2 - 62, 0, 0> }
    finish { ambient 0 emission 1 diffuse 0 }
  }
  // One light from the top left for every bevel, low enough that the faces
  // turned towards it shine and those turned away fall dark.
  light_source { <W / 2 - 200, H / 2 + 200, -180> rgb 1.2 parallel point_at <W / 2, H / 2, 0> }
#end
