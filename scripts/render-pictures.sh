#!/bin/sh
# Renders the scene files in content/pictures/pov/ into the full-colour PNGs
# beside them in content/pictures/renders/, which are committed: the build
# only remaps them into the pictures' palettes and needs no renderer.
#
#   scripts/render-pictures.sh [NAME...]     (default: all; NAME is logo,
#                                             title, planet or tableau)
#
# Needs Debian's povray (POV-Ray 3.7), imagemagick (for the height maps'
# distance fields and the title's halo) and fonts-dejavu-core (the lettering).
# Rendering is single-threaded and without jitter so that a render repeats.
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
pov="$root/content/pictures/pov"
out="$root/content/pictures/renders"
fonts=/usr/share/fonts/truetype/dejavu
for tool in povray convert; do
  command -v "$tool" >/dev/null || { echo "render-pictures: $tool is missing (apt-get install povray imagemagick)" >&2; exit 1; }
done
[ -f "$fonts/DejaVuSans-Bold.ttf" ] || { echo "render-pictures: fonts-dejavu-core is missing" >&2; exit 1; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$out"

# povray SCENE OUT.png WIDTH HEIGHT [OPTION...]
render() {
  scene=$1 png=$2 w=$3 h=$4
  shift 4
  (cd "$work" && povray -D -V +WT1 +I"$pov/$scene.pov" +O"$png" +FN8 +W"$w" +H"$h" \
    +L"$pov" +L"$fonts" +L"$work" "$@" >"$work/$scene.log" 2>&1) ||
    { cat "$work/$scene.log" >&2; exit 1; }
  # Without the render's time stamp, so that a render that repeats leaves the
  # committed file as it was.
  kind=PNG24
  case " $* " in *" +UA "*) kind=PNG32 ;; esac
  convert "$png" -strip -define png:exclude-chunks=date,time "$kind:$png.tmp"
  mv "$png.tmp" "$png"
}
smooth="+A0.05 +AM2 +R3 -J"

logo() {
  render logo "$work/logo-mask.png" 640 400 -A Declare=Pass=0
  # The bevel: height rises evenly with the distance from the edge over 6 of
  # these pixels (1.5 of the picture's), then stays flat, so that even a
  # three-pixel stroke keeps a flat face.
  convert "$work/logo-mask.png" -colorspace Gray -threshold 50% \
    -morphology Distance Euclidean:4,10923 -blur 0x0.7 -depth 16 "$work/logo-height.png"
  render logo "$out/logo.png" 160 100 $smooth Declare=Pass=1
  render logo "$out/logo-ground.png" 160 100 -A Declare=Pass=2
}

title() {
  render title "$work/title-mask.png" 640 400 -A Declare=Pass=0
  # d: the distance from the edge in these pixels. A chamfer rises evenly
  # over the first 6 (1.5 of the picture's), then the face is flat.
  convert "$work/title-mask.png" -colorspace Gray -threshold 50% \
    -morphology Distance Euclidean:4,6553 -depth 16 "$work/title-distance.png"
  convert "$work/title-distance.png" \
    -fx 'd=u*10; d<6 ? d/6 : 1' \
    -blur 0x0.8 -depth 16 "$work/title-height.png"
  convert "$work/title-mask.png" -colorspace Gray -blur 0x12 -level 0,60% -resize 160x100 \
    -depth 8 "$work/title-glow.png"
  render title "$out/title.png" 160 100 $smooth Declare=Pass=1
  # The letters' cover of each picture pixel, for the edge lights that the
  # picture generator draws.
  convert "$work/title-mask.png" -colorspace Gray -filter Box -resize 160x100 -depth 8 -strip \
    -define png:exclude-chunks=date,time -define png:color-type=0 -define png:bit-depth=8 "$out/title-mask.png"
}

planet() {
  render planet "$out/planet.png" 160 100 $smooth +UA
}

tableau() {
  render tableau "$out/tableau.png" 320 200 $smooth
}

[ $# -gt 0 ] || set -- logo title planet tableau
for name in "$@"; do
  case $name in
    logo | title | planet | tableau) "$name" && echo "content/pictures/renders/$name.png" ;;
    *) echo "render-pictures: no scene $name" >&2; exit 1 ;;
  esac
done
