// "HRVNEW2.DAT": the group's logo as bevelled steel on a dark plate.
//
// Rendered in two passes by scripts/render-pictures.sh:
//   Pass=0  the flat shapes, white on black, at four times the picture's
//           size; the script turns their distance from the edge into the
//           bevelled height map logo-height.png.
//   Pass=1  the height map as lit steel on the ground, 160 x 100.
//   Pass=2  the ground's mask (white where the plate shows), 160 x 100.
// Picture coordinates: x 0..160 to the right, y 0..100 upwards.
#version 3.7;
#ifndef (Pass) #declare Pass = 1; #end
global_settings { assumed_gamma 1.0 max_trace_level 6 }

#declare W = 160;
#declare H = 100;
#declare Font = "DejaVuSansCondensed-Bold.ttf";
#declare SmallFont = "DejaVuSans-Bold.ttf";

// A text object scaled to a width and a cap height, centred on column cx
// with its baseline on row y.
#macro Lettering(Face, Str, Width, CapHeight, Cx, Baseline)
  #local T = text { ttf Face Str 1, 0 }
  #local Mn = min_extent(T);
  #local Mx = max_extent(T);
  object { T
    translate <-(Mn.x + Mx.x) / 2, 0, 0>
    scale <Width / (Mx.x - Mn.x), CapHeight / Mx.y, 1>
    translate <Cx, Baseline, 0> }
#end

#declare Name = Lettering(Font, "HARVANE", 120, 27, W / 2, 37)
#declare The = Lettering(SmallFont, "THE", 27, 9, W / 2, 74)
#declare Group = Lettering(SmallFont, "GROUP", 45, 9, W / 2, 16)

// The rules either side of "GROUP" and the frame: a rounded band near the edge.
#macro RoundRect(X0, Y0, X1, Y1, R)
  union {
    box { <X0 + R, Y0, 0>, <X1 - R, Y1, 1> }
    box { <X0, Y0 + R, 0>, <X1, Y1 - R, 1> }
    cylinder { <X0 + R, Y0 + R, 0>, <X0 + R, Y0 + R, 1>, R }
    cylinder { <X1 - R, Y0 + R, 0>, <X1 - R, Y0 + R, 1>, R }
    cylinder { <X0 + R, Y1 - R, 0>, <X0 + R, Y1 - R, 1>, R }
    cylinder { <X1 - R, Y1 - R, 0>, <X1 - R, Y1 - R, 1>, R }
  }
#end
#declare Frame = difference {
  RoundRect(3, 3, W - 3, H - 3, 7)
  object { RoundRect(5.25, 5.25, W - 5.25, H - 5.25, 4.75) scale <1, 1, 3> translate -z }
}
#declare Rules = union {
  RoundRect(W / 2 - 58, 19.5, W / 2 - 30, 21.5, 1)
  RoundRect(W / 2 + 30, 19.5, W / 2 + 58, 21.5, 1)
  RoundRect(W / 2 - 58, 77.5, W / 2 - 22, 79.5, 1)
  RoundRect(W / 2 + 22, 77.5, W / 2 + 58, 79.5, 1)
}
#declare Shapes = union { object { Name } object { The } object { Group } object { Rules } object { Frame } }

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
  object { Shapes pigment { rgb 1 } finish { ambient 0 emission 1 diffuse 0 } }
#break
#case (2)
  background { rgb 1 }
  object { Shapes pigment { rgb 0 } finish { ambient 0 emission 0 diffuse 0 } }
#break
#else
  background { rgb 0 }
  // The bevelled steel: the height map lies in x-z with height along y;
  // turned so that the height rises towards the camera.
  #declare Relief = 2;
  height_field {
    png "logo-height.png" smooth water_level 0.02
    scale <W, Relief, H>
    rotate -90 * x
    texture {
      pigment { rgb 0.78 }
      finish {
        ambient 0 diffuse 0.28 specular 0.8 roughness 0.015
        reflection { 0.75 metallic } metallic
      }
    }
  }
  // The plate: a flat dark grey that takes the steel's shadow.
  plane { z, 0.01
    pigment { rgb 0.03 }
    finish { ambient 0 diffuse 1 }
  }
  // Light from above and in front: the bevels along the letters' tops catch
  // it, their sides stay with the faces, their feet fall dark.
  light_source { <0, 300, -260> rgb 1 parallel point_at <W / 2, H / 2, 0> }
  // What the steel mirrors: a chrome horizon, a bright sky above (seen in
  // the bevels that face up), a dull band at the horizon (seen in the faces,
  // which look straight back at the camera) and dark ground below.
  sky_sphere {
    pigment {
      function { min(1, max(0, y * 0.5 + 0.5)) }
      color_map { [0 rgb 0.004] [0.3 rgb 0.01] [0.5 rgb 0.1] [0.62 rgb 0.35] [0.8 rgb 1.5] [1 rgb 2.4] }
    }
  }
#end
