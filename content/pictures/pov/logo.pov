// "HRVNEW2.DAT": the group's badge, a bevelled steel ring round a bold "H"
// with "HARVANE" set under it, bright on a dark plate.
//
// Rendered in two passes by scripts/render-pictures.sh:
//   Pass=0  the flat shapes, white on black, at four times the picture's
//           size; the script turns their distance from the edge into the
//           bevelled height map logo-height.png.
//   Pass=1  the height map as lit steel on the ground, 160 x 100.
//   Pass=2  the ground's mask (white where the plate shows), 160 x 100.
//   Pass=3  the big name pressed into the lower half of the plate, white on
//           black, 160 x 100; the generator gives it its dim relief.
// Picture coordinates: x 0..160 to the right, y 0..100 upwards.
#version 3.7;
#ifndef (Pass) #declare Pass = 1; #end
global_settings { assumed_gamma 1.0 max_trace_level 6 }

#declare W = 160;
#declare H = 100;
#declare Top = H;  // rows are counted from the top: y = Top - row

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

// The flag scene writes its greetings at fixed places on the screen while the
// flag waves under them, so every part of the picture but one passes under
// some line: the column from about picture column 60 to 105 over the upper
// half, between the second page's staircase and the first page's right-hand
// list. The badge and its name keep to that column; the rest of the picture
// is plate, where the generator presses a dim frame, a seam and the big
// name below (Pass 3) and adds bright corner plates only where the
// greetings never come.
#declare Cx = 84;
#declare Cy = Top - 20;
#declare Ring = difference {
  cylinder { <Cx, Cy, 0>, <Cx, Cy, 1>, 19 }
  cylinder { <Cx, Cy, -1>, <Cx, Cy, 2>, 13.8 }
}
#declare Monogram = Lettering("DejaVuSans-Bold.ttf", "H", 16, 16, Cx, Cy - 8)
#declare Name = Lettering("DejaVuSansCondensed-Bold.ttf", "HARVANE", 50, 9, Cx - 1, Top - 49.6)
#declare Shapes = union { object { Ring } object { Monogram } object { Name } }
// The big name across the plate under the badge, in low relief: the
// greetings cross it, so it stays dark, and it gives the rotozoom a shape
// that reads at every zoom.
#declare BigName = Lettering("DejaVuSansCondensed-Bold.ttf", "HARVANE", 136, 26, 80, Top - 90)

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
#case (3)
  background { rgb 0 }
  object { BigName pigment { rgb 1 } finish { ambient 0 emission 1 diffuse 0 } }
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
  // faces a light steel, the chamfers facing the light white, those facing
  // away a dark grey, so the strokes read bright against the plate and keep
  // their shape by their edges. Self-lit, so the greys are exactly these
  // and repeat on every machine.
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
          [0.00 srgb 11 / 63]
          [0.50 srgb 12 / 63]
          [0.66 srgb 30 / 63]
          [0.76 srgb 46 / 63]
          [0.84 srgb 48 / 63]
          [0.86 srgb 56 / 63]
          [0.89 srgb 1]
          [1.00 srgb 1]
        }
      }
      finish { ambient 0 emission 1 diffuse 0 }
    }
  }
  plane { z, 0.01
    pigment { rgb 0.022 }
    finish { ambient 0 diffuse 1 }
  }
  light_source { <-1000, 1000, -1100> rgb 1 parallel point_at <0, 0, 0> }
#end
