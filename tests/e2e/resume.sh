#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# A series killed (SIGKILL) at each step of a pass, and while armed, goes on by itself when
# Vantlow starts again with Resume=yes: one record, continuous frame numbers, and no picture lost
# or taken twice. The simulated camera keeps its card in a file, as a body keeps it while the
# computer is down.
set -u
VANTLOW=$1
. "$(dirname "$0")/lib.sh"
export XDG_STATE_HOME=$work/xdg/state
mkdir -p "$XDG_CONFIG_HOME/vantlow"

# options LINE...: the [Series] group of the options file.
options() { printf '[Series]\n%s\n' "$@" >"$XDG_CONFIG_HOME/vantlow/vantlow.conf"; }

wait_logged() {
  for _ in $(seq 100); do
    [ "$(logged "$1")" -ge 1 ] && return 0
    sleep 0.1
  done
  fail "the camera never logged '$1'"
}

# The moments a kill lands in; each waits until the step is under way.
at_capture() { wait_logged "capture /DCIM/100SIMCM/IMG_0001.JPG"; wait_lines 2 "Capturing Image..."; sleep 0.5; }
# The simulated camera writes a picture at the end of its capture: a kill in the first download is
# one before the record names any picture.
at_download() { wait_logged "capture /DCIM/100SIMCM/IMG_000$1.JPG"; sleep 0.5; }
at_deletion() { wait_lines 1 "Written file 2: $pictures/IMG_0002.JPG"; sleep 0.5; }
at_pause() { wait_lines 1 "File IMG_0002.JPG deleted from camera."; sleep 1; }
at_armed() { wait_lines 1 "Starting capture."; sleep 1; }

# kill_and_resume CASE SCENARIO MOMENT INTERVAL [OPTION]: a four-frame series killed at MOMENT,
# then started again (with Resume=ask, the dialog's default answer is taken); its pictures,
# console lines and record are checked, and the card, which held an older picture, is left with
# only that one.
kill_and_resume() {
  local case=$1 first second numbers box
  rm -rf "$pictures" "$XDG_STATE_HOME" "$work/card" "$work/camera.log"
  mkdir -p "$pictures"
  printf '1\n/DCIM/100SIMCM\tIMG_0000.JPG\t0\t0\n' >"$work/card"
  options "${5:-Resume=yes}"
  use_scenario "$2
card $work/card"
  start_app
  main_window
  set_field Interval "$4"
  set_field MaxFrames 4
  press Start
  $3
  kill -KILL "$app_pid"
  wait "$app_pid" 2>/dev/null
  first=$work/$case.stdout
  mv "$work/stdout" "$first"
  [ -f "$XDG_STATE_HOME/vantlow/series.journal" ] || fail "$case: the killed series left no journal"
  # Down for a few of its one-second slots.
  [ "$case" = steady ] && sleep 3

  start_app
  if [ "${5:-}" = Resume=ask ]; then
    box=$(wait_window "Resume the series\\?") || fail "$case: no dialog asks whether to resume"
    [ "$(lines "Capturing Image...")" = 0 ] || fail "$case: the series went on before the answer"
    keys "$box" Return
  fi
  main_window
  wait_lines 1 "4 frames captured - stopping capture." 90
  second=$work/stdout
  [ "$(lines_like "Resuming the series started [0-9]{2}:[0-9]{2} at frame [1-4]\.")" = 1 ] ||
    fail "$case: no line says the series is resumed"
  # A pause cut off goes on for what was left of it, and says so.
  if [ "$case" = pause ]; then
    local slept
    slept=$(sed -nE 's/^Sleeping for ([0-9]+) seconds.*/\1/p' "$second" | head -n 1)
    [ -n "$slept" ] && [ "$slept" -lt "$4" ] || fail "$case: the resumed pause said '$slept' seconds"
  fi
  numbers=$(cat "$first" "$second" | sed -nE 's/^Written file ([0-9]+): .*/\1/p' | tr '\n' ' ')
  [ "$numbers" = "1 2 3 4 " ] || fail "$case: frame numbers '$numbers', not 1 to 4"
  [ "$(pictures_in "$pictures" | tr '\n' ' ')" = "IMG_0001.JPG IMG_0002.JPG IMG_0003.JPG IMG_0004.JPG " ] ||
    fail "$case: pictures $(ls -A "$pictures" | tr '\n' ' ')"
  [ "$(ls -A "$pictures" | grep -c '\.part-')" = 0 ] || fail "$case: a part file was left"
  [ "$(tail -n +2 "$work/card" | cut -f2 | tr '\n' ' ')" = "IMG_0000.JPG " ] ||
    fail "$case: the card holds $(tail -n +2 "$work/card" | cut -f2 | tr '\n' ' ')"
  [ "$(cat "$first" "$second" | grep -c '^Problem deleting')" = 0 ] || fail "$case: a deletion failed"
  for n in 1 2 3 4; do
    [ "$(cat "$first" "$second" | grep -cxF "File IMG_000$n.JPG deleted from camera.")" = 1 ] ||
      fail "$case: IMG_000$n.JPG was not said deleted once"
    jpeg "$pictures/IMG_000$n.JPG" || fail "$case: IMG_000$n.JPG is no whole JPEG"
    [ "$(logged "capture /DCIM/100SIMCM/IMG_000$n.JPG")" = 1 ] ||
      fail "$case: IMG_000$n.JPG was not taken once"
  done
  [ "$(records_in "$pictures")" = 1 ] || fail "$case: not one record: $(ls "$pictures")"
  local record
  record=$(ls "$pictures"/vantlow-series-*.csv)
  # An armed series begins its record when it starts.
  [ "$case" = armed ] || [ "$(grep -c ',resumed' "$record")" = 1 ] || fail "$case: the record has no resumed row"
  [ "$(grep ',written' "$record" | cut -d, -f1 | tr '\n' ' ')" = "1 2 3 4 " ] ||
    fail "$case: the record's frames are not 1 to 4: $(cat "$record")"
  # A steady series keeps its slots: those lost while it was down are missed, and the passes
  # of the record go on from where they were.
  if [ "$case" = steady ]; then
    [ "$(grep -c ',missed,' "$record")" -ge 1 ] || fail "$case: no slot recorded as missed: $(cat "$record")"
    sort -t, -k2,2n -c <(tail -n +2 "$record" | grep -v ',resumed') ||
      fail "$case: the passes of the record do not go on in order"
  fi
  menu x
  wait_exit 10
  [ "$exit_status" = 0 ] || fail "$case: File > Exit ended the program with '$exit_status'"
  [ -f "$XDG_STATE_HOME/vantlow/series.journal" ] && fail "$case: the ended series left its journal open"
  echo "$case: ok"
}

kill_and_resume capture "capture-delay-ms 1500" at_capture 1
kill_and_resume first "download-bytes-per-second 30000" "at_download 1" 1
kill_and_resume download "download-bytes-per-second 30000" "at_download 2" 1
kill_and_resume deletion "delete-delay-ms 2000" at_deletion 1
kill_and_resume pause "" at_pause 4
kill_and_resume asked "" at_pause 2 Resume=ask
kill_and_resume steady "" at_pause 1 "Resume=yes
Cadence=steady"
# Armed for the next whole minute, at least 20 s away.
start=$(date -d "@$((($(date +%s) + 80) / 60 * 60))" +%H:%M)
kill_and_resume armed "" at_armed 1 "Resume=yes
StartAt=$start"

# A series that follows the light goes on with its ramp: what the ramp said once, it does not say
# again after the resume.
kill_and_resume light 'config "Camera Configuration"
  section main "Main"
    radio whitebalance "WhiteBalance" value=Auto choice=Auto choice=Daylight
  end
end' at_pause 2 "Resume=yes
FollowLight=true"
[ "$(cat "$work/light.stdout" "$work/stdout" | grep -c '^Follow the light: the camera has no shutter speed')" = 1 ] ||
  fail "the resumed series said again what its ramp had said once"

# not_resumed JOURNAL LINE: a start with this journal resumes nothing and says LINE once.
not_resumed() {
  rm -rf "$pictures" && mkdir -p "$pictures"
  options Resume=yes
  use_scenario ""
  printf '%b' "$1" >"$XDG_STATE_HOME/vantlow/series.journal"
  start_app
  main_window
  sleep 1
  [ "$(lines_like "The series in the journal is not resumed: $2")" = 1 ] ||
    fail "no line says why the journal ($1) is not resumed"
  [ "$(lines "Starting capture.")$(lines "Capturing Image...")" = 00 ] || fail "a series ran"
  menu x
  wait_exit 10
}
mkdir -p "$XDG_STATE_HOME/vantlow"
rm -f "$XDG_STATE_HOME"/vantlow/series.journal*
for bad in "vantlow-series-journal 0\\n|it comes from another version of Vantlow" \
  "vantlow-series-journal 1\\nphase sideways\\n|it cannot be read" \
  "vantlow-series-journal 1\\nphase running\\ndirectory $work/gone\\n|its working directory $work/gone is gone"; do
  not_resumed "${bad%%|*}" "${bad#*|}; the journal is kept as .*/series\\.journal\\.bad-[0-9-]+\\."
  kept=$(ls "$XDG_STATE_HOME"/vantlow/series.journal.bad-*)
  [ "$(printf '%b' "${bad%%|*}")" = "$(cat "$kept")" ] || fail "the bad journal was not kept as it was"
  rm "$kept"
  [ -e "$XDG_STATE_HOME/vantlow/series.journal" ] && fail "the bad journal stayed in place"
done
# Another Vantlow holds the series: this one leaves it, and its journal, alone.
good="vantlow-series-journal 1\\nphase running\\ndirectory $pictures\\n"
exec 9>"$XDG_STATE_HOME/vantlow/series.lock"
flock 9
not_resumed "$good" "another Vantlow holds it\\."
[ -f "$XDG_STATE_HOME/vantlow/series.journal" ] || fail "the journal another Vantlow holds was moved"
echo "resume: ok"
