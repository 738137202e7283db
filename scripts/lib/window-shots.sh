# shellcheck shell=bash disable=SC2154  # program, renderer, matcher, artifacts: set by the callers
# Screenshots of the intro's window held against the renderer's frames,
# sourced by scripts/window-test.sh and scripts/wine-test.sh after
# scripts/lib/xvfb.sh. The caller sets test_name, renderer, matcher,
# artifacts, max_wrong_percent, frames_behind and frames_ahead (the slack
# where the window gives no report of its frame on view; frame_report names
# the report's file where it does); key_time,
# key_frame, end_frame and last_frame are set here by prepare_reference and by
# the caller at the key.

fail() {
  echo "$test_name: FAILED: $*" >&2
  exit 1
}

note() {
  echo "$test_name: $*"
}

# Seconds (with fractions) from now until time T, at least 0.
sleep_until() {
  local delay
  delay=$(awk -v t="$1" -v now="$(now)" 'BEGIN { d = t - now; printf "%.3f", (d > 0 ? d : 0) }')
  sleep "$delay"
}

# The renderer's frame on view at time T, given the time of the key at the
# menu (the renderer's key comes at frame key_frame).
frame_at() {
  awk -v t="$1" -v key="$key_time" -v first="$key_frame" \
    'BEGIN { printf "%d", first + (t - key) * 70.086 }'
}

# Where the window's report (FARHAVEN_FRAME_REPORT, when the caller set
# frame_report to its file) says it is, in the renderer's frames: "FIRST
# MISSED", the renderer's frame that the frame on view stands for (the
# same distance into the same chapter) and the boundaries missed since that
# chapter began, whose passes a pause may have skipped; empty without one.
reported_frame() {
  [ -n "${frame_report:-}" ] && [ -s "$frame_report" ] || return 0
  local position chapter
  position=$(awk '$1 == "chapter" { name = $2; start = $3; from = $4; next }
    { frame = $1; missed = $2 }
    END { if (name != "" && frame != "") print name, frame - start, missed - from }' "$frame_report")
  [ -n "$position" ] || return 0
  set -- $position
  chapter=$(chapter_frame "$artifacts/timeline.json" "$1")
  [ -n "$chapter" ] && echo "$((chapter + $2)) $3"
}

# Screenshot of the window into FILE; sets shot_first and shot_last, the
# frames that were on view while it was taken: from the window's report
# where there is one (from the frame on view before it, to the one after the
# next boundary after it, later by as many as the window had missed), and
# shot_exact; otherwise from the time since the key.
take_shot() {
  local file=$1 before after first last
  before=$(now)
  first=$(reported_frame)
  import -window "$window" "png:$file" || fail "no screenshot of window $window"
  last=$(reported_frame)
  after=$(now)
  if [ -n "$first" ] && [ -n "$last" ]; then
    shot_first=${first% *}
    shot_last=$((${last% *} + 1 + ${last#* }))
    shot_exact=1
  else
    shot_first=$(frame_at "$before")
    shot_last=$(frame_at "$after")
    shot_exact=0
  fi
}

# Renders frames FIRST to LAST into DIR (the renderer's default run, with the
# sound card the dummy driver gives the window).
render_frames() {
  local dir=$1 first=$2 last=$3
  mkdir -p "$dir"
  "$renderer" --frames "$dir" --first "$first" --last "$last" >/dev/null ||
    fail "the renderer failed on frames $first to $last"
}

# Quietly: does screenshot SHOT match one of frames FIRST to LAST? Sets
# matched (the matching frames, nearest to EXPECTED first, or none) and
# closest ("FRAME WRONG": the frame with the fewest pixels off).
shot_matches() {
  local shot=$1 first=$2 last=$3 expected=$4 dir n scores
  dir=$artifacts/frames-$first-$last
  [ -d "$dir" ] || render_frames "$dir" "$first" "$last"
  local frames=()
  for ((n = first; n <= last; n++)); do frames+=("$(printf '%s/%06d.png' "$dir" "$n")"); done
  scores=$("$matcher" "$shot" "${frames[@]}") || fail "cannot compare $shot with the frames"
  # Lines "WRONG MEAN DIR/NNNNNN.png", then "best ...".
  closest=$(echo "$scores" | awk '$1 != "best"' | sort -n -k1,1 | head -n1 |
    sed 's|^\([^ ]*\) [^ ]* .*/0*\([0-9][0-9]*\)\.png$|\2 \1|')
  matched=$(echo "$scores" | awk -v limit="$max_wrong_percent" -v e="$expected" '
    $1 != "best" && $1 <= limit {
      n = $3; sub(/.*\//, "", n); sub(/\.png$/, "", n); n += 0
      d = n - e; if (d < 0) d = -d
      print d, n
    }' | sort -n -k1,1 | cut -d' ' -f2 | tr '\n' ' ' | sed 's/ $//')
  [ -n "$matched" ]
}

# Screenshot SHOT must match one of frames FIRST to LAST (clamped to the
# run); EXPECTED is the frame that was due when it was taken.
expect_match() {
  local what=$1 shot=$2 first=$3 last=$4 expected=$5
  [ "$first" -ge 0 ] || first=0
  [ "$last" -le "$last_frame" ] || last=$last_frame
  if shot_matches "$shot" "$first" "$last" "$expected"; then
    local nearest=${matched%% *} count
    count=$(echo "$matched" | wc -w)
    note "$what: the window shows frame $nearest (due: $expected; $count of frames $first to" \
      "$last match)"
  else
    fail "$what: the window ($shot) matches none of the renderer's frames $first to $last" \
      "(due: $expected); the closest is frame ${closest% *} with ${closest#* } % of its pixels" \
      "off (at most $max_wrong_percent allowed)"
  fi
}

# A screenshot at FRAME (counted as the renderer counts), to match against the
# frames around it.
expect_scene_at() {
  local what=$1 name=$2 frame=$3
  sleep_until "$(awk -v f="$frame" -v key="$key_time" -v first="$key_frame" \
    'BEGIN { printf "%.3f", key + (f - first) / 70.086 }')"
  take_shot "$artifacts/$name.png"
  if [ "$shot_exact" = 1 ]; then
    expect_match "$what" "$artifacts/$name.png" "$shot_first" "$shot_last" "$shot_first"
  else
    expect_match "$what" "$artifacts/$name.png" $((shot_first - frames_behind)) \
      $((shot_last + frames_ahead)) "$shot_first"
  fi
}

# The middle frame of CHAPTER, from the renderer's timeline.
middle_of() {
  local first end
  first=$(chapter_frame "$artifacts/timeline.json" "$1")
  end=$(chapter_frame "$artifacts/timeline.json" "$2")
  echo $(((first + end) / 2))
}

# The renderer's run, the reference for the frames and for stdout.
prepare_reference() {
  rm -rf "$artifacts"
  mkdir -p "$artifacts"
  "$renderer" --timeline "$artifacts/timeline.json" >"$artifacts/renderer-stdout.txt" ||
    fail "the renderer's own run failed"
  key_frame=$(chapter_frame "$artifacts/timeline.json" OpeningSweep)
  end_frame=$(chapter_frame "$artifacts/timeline.json" End)
  last_frame=$((end_frame + 209)) # the renderer holds the final screen 210 frames
  if [ -z "$key_frame" ] || [ -z "$end_frame" ]; then
    fail "the renderer's timeline has no OpeningSweep or End"
  fi
  note "the run is $(((end_frame - key_frame) * 1000 / 70086)) s from the key to the closing text"
}

