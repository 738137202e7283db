// "HRVNEW2.DAT": the group's badge, a bevelled steel ring round a bold "H"
// on a sunken dish, over a steel bar that carries the name, bright
// on a dark plate.
//
// Rendered in three passes by scripts/render-pictures.sh:
//   Pass=0  the raised shapes, white on black, at four times the picture's
//           size; the script turns their distance from the edge into the
//           bevelled height map logo-height.png.
//   Pass=1  the height map as lit steel, with the dish, on the ground,
//           160 x 100.
//   Pass=2  the ground's mask (white where the plate shows), 160 x 100.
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
    translate <Cx, Baseline, -0.5> }
#end

// The flag scene writes its greetings at fixed places on the screen while the
// flag waves under them, so most of the picture passes under some line. One
// wedge never does: from about picture column 64 to 106 at the top, widening
// to columns 54 to 104 at row 50, between the second page's staircase and
// the first page's right-hand list. The badge and its bar fill that wedge;
// the rest of the picture is plain plate, where the generator adds a dim
// frame and bright corner plates only where the greetings never come.
#declare Cx = 84;
#declare Cy = Top - 21;
#declare Outer = 22;
#declare Inner = 15.5;
#declare Ring = difference {
  cylinder { <Cx, Cy, 0>, <Cx, Cy, 1>, Outer }
  cylinder { <Cx, Cy, -1>, <Cx, Cy, 2>, Inner }
}
#declare Monogram = Lettering("DejaVuSans-Bold.ttf", "H", 16, 17, Cx, Cy - 8.5)
// A box from column x0 and row r0 to column x1 and row r1 (exclusive).
#macro Rows(X0, R0, X1, R1) box { <X0, Top - R1, 0>, <X1, Top - R0, 1> } #end
// The bar under the ring; the generator cuts the name through it, drawn
// pixel by pixel, since a typeface this small does not keep its shapes.
#declare BarX = 82;
#declare Bar = Rows(BarX - 27, 40, BarX + 27, 51)
// A rail from the ring to the top right corner plate, and the plates on the
// frame where no greeting comes: the top edge from the ring to the corner,
// the corner, a latch down the right side, and a strip with two tabs up the
// left side from the bottom corner.
#declare Rail = Rows(Cx + Outer - 1, 16, 146, 21)
#declare Plates = union {
  Rows(74, 0, W, 3)
  prism { linear_spline 0, 1, 6,
    <137, Top>, <W, Top>, <W, Top - 23>, <150, Top - 23>, <137, Top - 13>, <137, Top>
    rotate -90 * x }
  prism { linear_spline 0, 1, 6,
    <142, Top - 35>, <W, Top - 35>, <W, Top - 59>, <148, Top - 59>, <142, Top - 53>, <142, Top - 35>
    rotate -90 * x }
  Rows(0, 48, 11, H)
  Rows(0, 61, 18, 67)
  Rows(0, 81, 18, 87)
}
#declare Raised = union {
  object { Ring } object { Monogram } object { Bar } object { Rail }
  object { Plates }
}
// Everything that is not plate: the raised shapes and the dish in the ring.
#declare Badge = union {
  cylinder { <Cx, Cy, -0.5>, <Cx, Cy, 1>, Outer }
  object { Bar } object { Rail } object { Plates }
}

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
  object { Raised pigment { rgb 1 } finish { ambient 0 emission 1 diffuse 0 } }
#break
#case (2)
  background { rgb 1 }
  object { Badge pigment { rgb 0 } finish { ambient 0 emission 0 diffuse 0 } }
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
          [0.66 srgb 34 / 63]
          [0.76 srgb 54 / 63]
          [0.84 srgb 56 / 63]
          [0.86 srgb 59 / 63]
          [0.89 srgb 1]
          [1.00 srgb 1]
        }
      }
      finish { ambient 0 emission 1 diffuse 0 }
    }
  }
  // The dish inside the ring, sunk below the steel: shaded as a shallow
  // bowl lit from the upper left, dim at its upper left rim and brightest
  // at its lower right, so the raised "H" stands out on it.
  disc { <Cx, Cy, -0.05>, -z, Inner + 0.5
    no_shadow
    pigment { gradient <1, -1, 0>
      color_map { [0.0 srgb 26 / 63] [1.0 srgb 46 / 63] }
      scale 2 * Inner * 1.42 translate <Cx - Inner, Cy + Inner, 0> }
    finish { ambient 0 emission 1 diffuse 0 }
  }
  plane { z, 0.01
    pigment { rgb 0.022 }
    finish { ambient 0 diffuse 1 }
  }
  light_source { <-1000, 1000, -1100> rgb 1 parallel point_at <0, 0, 0> }
#end
