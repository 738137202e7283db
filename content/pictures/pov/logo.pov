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
#declare Font = "DejaVuSans-Bold.ttf";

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

#declare Name = Lettering(Font, "HARVANE", 132, 30, W / 2, 35)
#declare The = Lettering(Font, "THE", 32, 11, W / 2, 74)
#declare Group = Lettering(Font, "GROUP", 54, 11, W / 2, 14)

// The rules either side of "GROUP" and "THE" and the frame: a rounded band
// near the edge, each at least four pixels wide so that they hold up when
// the rotozoom squeezes and samples the picture.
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
  RoundRect(2.5, 2.5, W - 2.5, H - 2.5, 8)
  object { RoundRect(5.5, 5.5, W - 5.5, H - 5.5, 5) scale <1, 1, 3> translate -z }
}
#declare Rules = union {
  RoundRect(W / 2 - 64, 18, W / 2 - 34, 21, 1.5)
  RoundRect(W / 2 + 34, 18, W / 2 + 64, 21, 1.5)
  RoundRect(W / 2 - 64, 78, W / 2 - 24, 81, 1.5)
  RoundRect(W / 2 + 24, 78, W / 2 + 64, 81, 1.5)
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
  // turned so that the height rises towards the camera. A flat chamfer, so
  // that each side of a stroke takes one light: the sides facing the upper
  // left shine, the faces are bright brushed steel and the sides facing the
  // lower right fall dark.
  #declare Relief = 2.2;
  height_field {
    png "logo-height.png" smooth water_level 0.02
    scale <W, Relief, H>
    rotate -90 * x
    // No cast shadow: the plate stays one grey right up to the steel.
    no_shadow
    texture {
      pigment { rgb 1 }
      finish { ambient 0.01 diffuse 1.2 specular 0.25 roughness 0.05 }
    }
  }
  // The plate: a flat dark grey.
  plane { z, 0.01
    pigment { rgb 0.022 }
    finish { ambient 0 diffuse 1 }
  }
  // One light from the upper left, in front.
  light_source { <-1000, 1000, -1100> rgb 1 parallel point_at <0, 0, 0> }
#end
