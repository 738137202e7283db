// "TABLEAU.DAT": the tunnel's window, a band of riveted steel plates across
// the top and the bottom of the screen around a black middle, with the slot
// of the label bar sunk into the bottom band at the right. Rendered in greys
// at 320 x 200: this gives the plates' brushed faces; the picture generator
// lays them on its own fall of light in the frame's blues and draws the
// bevels, rivets and the slot's walls pixel by pixel on top.
// Screen coordinates: x 0..320 to the right, y 0..200 downwards (the scene
// is built with y up and turned at the camera).
#version 3.7;
global_settings { assumed_gamma 1.0 }
#include "shapes.inc"

#declare W = 320;
#declare H = 200;
#declare Band = 25;       // rows of each band
#declare PlateWidth = 64; // five plates across
#declare Seam = 2;        // the gap between two plates

camera {
  orthographic
  location <W / 2, -H / 2, -200>
  look_at <W / 2, -H / 2, 0>
  right x * W
  up y * H
}
background { rgb 0 }

#declare Steel = texture {
  pigment { rgb 0.6 }
  // Brushed along the band.
  normal { bumps 0.22 scale <14, 0.4, 1> }
  finish { ambient 0.02 diffuse 0.62 specular 1.1 roughness 0.02 metallic brilliance 1.4 }
}
#declare Dark = texture { pigment { rgb 0.1 } finish { ambient 0 diffuse 0.5 } }

// One plate: a slab with rounded, bevelled edges (its rivets are drawn by
// the picture generator).
#macro Plate(X0, Y0, X1, Y1)
  object { Round_Box(<X0 + Seam / 2, Y0, -4>, <X1 - Seam / 2, Y1, 4>, 2.6, 0) texture { Steel } }
#end

// The plates sit on a dark backing that shows in the seams.
#macro BandAt(Top)
  union {
    box { <0, Top - Band, 0>, <W, Top, 6> texture { Dark } }
    #for (P, 0, 4)
      Plate(P * PlateWidth, Top - Band + 1, (P + 1) * PlateWidth, Top - 1)
    #end
  }
#end

BandAt(0)
difference {
  BandAt(-H + Band)
  // The label bar's slot, columns 165 to 313 and rows 185 to 194, with a
  // three-pixel wall around it.
  box { <162, -197, -10>, <317, -182, 10> }
}
// The slot's floor.
box { <162, -197, 1>, <317, -182, 2> texture { Dark } }

// A key light from the upper left, low enough to rake the brushing.
light_source { <-240, 220, -380> rgb 1.3 parallel point_at <W / 2, -H / 2, 0> }
light_source { <W + 400, -H, -300> rgb 0.15 parallel point_at <W / 2, -H / 2, 0> shadowless }
