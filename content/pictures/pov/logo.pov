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
// with its baseline on row y; drawn four times, a pixel apart in height and
// most of one apart in width, so that every stroke comes out heavy.
#macro Lettering(Face, Str, Width, CapHeight, Cx, Baseline)
  #local T = text { ttf Face Str 1, 0 }
  #local Mn = min_extent(T);
  #local Mx = max_extent(T);
  #local Thicken = 1;
  #local Widen = 0.8;
  #local S = object { T
    translate <-(Mn.x + Mx.x) / 2, 0, 0>
    scale <(Width - Widen) / (Mx.x - Mn.x), (CapHeight - Thicken) / Mx.y, 1>
    translate <Cx - Widen / 2, Baseline, 0> }
  union {
    object { S } object { S translate y * Thicken }
    object { S translate x * Widen } object { S translate <Widen, Thicken, 0> }
  }
#end

// The layout keeps the bold shapes off the rows the flag scene's greetings
// are written on, where the flag hangs at rest: the first page's lines cross
// picture rows 6-13, 26-33, 46-53, 66-73 and 86-93 (counted from the top)
// on the left and right, the second page's run down a staircase from the top
// left. So "HARVANE" and "GROUP" stand right-aligned in the bands between,
// and thin bars and racing stripes keep to the edges; the middle and lower
// right stay plain ground, where the wave carries the lines across.
// Every stroke is at least three pixels, so that none breaks up when the
// rotozoom samples the picture.
#declare Top = H;  // rows are counted from the top: y = Top - row
#declare Name = Lettering(Font, "HARVANE", 152, 12, 80, Top - 25.6)
#declare Group = Lettering(Font, "GROUP", 124, 12, 94, Top - 45.6)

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
  // A bar over the top, clear of the second page's first line.
  RoundRect(40, Top - 5, 157, Top - 0.4, 1.5)
  // Racing stripes at the lower corners, and bars along the foot.
  Stripe(3, 74.5, 85.5, 6)
  Stripe(13, 74.5, 85.5, 6)
  Stripe(23, 74.5, 85.5, 6)
  Stripe(126, 74.5, 85.5, 6)
  Stripe(136, 74.5, 85.5, 6)
  Stripe(146, 74.5, 85.5, 5)
  RoundRect(98, Top - 99.4, 157, Top - 94.5, 1.5)
  RoundRect(3, Top - 99.4, 46, Top - 94.5, 1.5)
}
#declare Shapes = union { object { Name } object { Group } object { Bars } }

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
  // turned so that the height rises towards the camera. Its grey follows
  // how squarely each point faces the light from the upper left: the flat
  // faces take a dark mid grey, the chamfers facing the light a thin white
  // edge, those facing away fall nearly black. Self-lit, so the greys are
  // exactly these and repeat on every machine.
  #declare Relief = 2.2;
  #declare ToLight = vnormalize(<-1, 1, -1.1>);
  height_field {
    png "logo-height.png" smooth water_level 0.02
    scale <W, Relief, H>
    rotate -90 * x
    no_shadow
    texture {
      pigment { slope { ToLight }
        color_map {
          [0.00 srgb 12 / 63]
          [0.60 srgb 15 / 63]
          [0.70 srgb 19 / 63]
          [0.78 srgb 25 / 63]
          [0.84 srgb 29 / 63]
          [0.86 srgb 44 / 63]
          [0.89 srgb 1]
          [1.00 srgb 1]
        }
      }
      finish { ambient 0 emission 1 diffuse 0 }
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
