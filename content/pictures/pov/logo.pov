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
// with its baseline on row y; drawn twice, a pixel apart in height, so that
// its thin horizontal strokes come out as heavy as the stems.
#macro Lettering(Face, Str, Width, CapHeight, Cx, Baseline)
  #local T = text { ttf Face Str 1, 0 }
  #local Mn = min_extent(T);
  #local Mx = max_extent(T);
  #local Thicken = 1;
  #local S = object { T
    translate <-(Mn.x + Mx.x) / 2, 0, 0>
    scale <Width / (Mx.x - Mn.x), (CapHeight - Thicken) / Mx.y, 1>
    translate <Cx, Baseline, 0> }
  union { object { S } object { S translate y * Thicken } }
#end

// The layout keeps the bold shapes off the rows the flag scene's greetings
// are written on, where the flag hangs at rest: the first page's lines cross
// picture rows 6-13, 26-33, 46-53, 66-73 and 86-93 (counted from the top)
// on the left and right, the second page's run down a staircase from the top
// left. So "HARVANE" and "GROUP" stand right-aligned in the bands between,
// a thick bar runs through the one band both pages leave free, and the
// year and racing stripes take the bottom band either side of the stair.
// Every stroke is at least three pixels, so that none breaks up when the
// rotozoom samples the picture.
#declare Top = H;  // rows are counted from the top: y = Top - row
#declare Name = Lettering(Font, "HARVANE", 127, 12, 92.5, Top - 25.6)
#declare Group = Lettering(Font, "GROUP", 96, 12, 108, Top - 45.6)
#declare Year = Lettering(Font, "1996", 56, 11, 127.5, Top - 85.6)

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
// A slanted stripe from row R0 to row R1, C wide, its foot at column X.
#macro Stripe(X, R0, R1, C)
  prism { linear_sweep linear_spline 0, 1, 5,
    <X, Top - R1>, <X + C, Top - R1>, <X + C + (R1 - R0) * 0.6, Top - R0>,
    <X + (R1 - R0) * 0.6, Top - R0>, <X, Top - R1>
    rotate -90 * x }
#end
#declare Bars = union {
  // The bar through rows 54-60, widening at both ends to the band's full
  // height where no greeting crosses it.
  RoundRect(3, Top - 60.5, 157, Top - 54, 2)
  RoundRect(3, Top - 65.5, 27, Top - 54, 2.5)
  RoundRect(133, Top - 65.5, 157, Top - 54, 2.5)
  // A bar over the top, clear of the second page's first line.
  RoundRect(40, Top - 4.5, 157, Top - 0.8, 1.5)
  // Racing stripes at the lower left, and a bar under the year.
  Stripe(3, 74.5, 85.5, 6)
  Stripe(13, 74.5, 85.5, 6)
  Stripe(23, 74.5, 85.5, 6)
  RoundRect(98, Top - 99.2, 157, Top - 95, 1.5)
  RoundRect(3, Top - 99.2, 46, Top - 95, 1.5)
}
#declare Shapes = union { object { Name } object { Group } object { Year } object { Bars } }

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
