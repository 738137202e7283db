// "HRVNEW2.DAT": the group's badge, a bevelled steel ring round a bold "H"
// on a sunken dish, and steel plates on the frame, bright on a dark plate.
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
// wedge never does: from about picture column 74 to 106 at the top, widening
// to columns 60 to 100 at row 45, between the second page's staircase and
// the first page's right-hand list. The badge sits in that wedge, and the
// plates on the frame in the corners no line comes near, each with a few
// pixels of plain plate between it and the nearest line.
#declare Cx = 86;
#declare Cy = Top - 20;
#declare Outer = 17;
#declare Inner = 12;
#declare Ring = difference {
  cylinder { <Cx, Cy, 0>, <Cx, Cy, 1>, Outer }
  cylinder { <Cx, Cy, -1>, <Cx, Cy, 2>, Inner }
}
#declare Monogram = Lettering("DejaVuSans-Bold.ttf", "H", 12.5, 13, Cx, Cy - 6.5)
// A box from column x0 and row r0 to column x1 and row r1 (exclusive).
#macro Rows(X0, R0, X1, R1) box { <X0, Top - R1, 0>, <X1, Top - R0, 1> } #end
// A plate given by its corners as (column, row) pairs.
#macro Plate(N, Points)
  prism { linear_spline 0, 1, N + 1,
    #for (K, 0, N - 1) <Points[K].x, Top - Points[K].y>, #end
    <Points[0].x, Top - Points[0].y>
    rotate -90 * x }
#end
// The plates on the frame: the top right corner, a latch down the right
// side, and a strip with two tabs up the left side from the bottom corner,
// their inner corners cut along the lines' slant.
#declare Plates = union {
  Plate(5, array[5] { <141, 0>, <W, 0>, <W, 19>, <144, 19>, <141, 16> })
  Plate(6, array[6] { <148, 39>, <W, 39>, <W, 55>, <151, 55>, <146, 51>, <146, 41> })
  Rows(0, 53, 7, H)
  Rows(0, 65, 12, 69)
  Rows(0, 85, 12, 89)
}
// The bar the badge stands on, as wide as the wedge allows.
#declare Bar = Rows(62, 36, 101, 47)
#declare Raised = union {
  object { Ring } object { Monogram } object { Bar } object { Plates }
}
// Everything that is not plate: the raised shapes and the dish in the ring.
#declare Badge = union {
  cylinder { <Cx, Cy, -0.5>, <Cx, Cy, 1>, Outer }
  object { Bar } object { Plates }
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
