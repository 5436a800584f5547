#!/usr/bin/env bash
# The real program shows one maximised, fixed-size window with its caption;
# a second copy ends at once and silently; closing the window ends the program.
source "$TF_SOURCE/e2e/lib/common.sh"

folder=$WORK/program
make_program_folder "$folder"
sine_wav "$folder/a tone.wav" 1000 1
sine_wav "$folder/b tone.wav" 1000 1
start_tonefield "$folder"
window=$TF_WINDOW
[[ $(xdotool getwindowname "$window") == "$TF_CAPTION" ]] || fail "the window is named '$(xdotool getwindowname "$window")', not '$TF_CAPTION'"
sleep 1.5  # lets the window settle at its final size

read -r x y width height < <(xwininfo -id "$window" |
  awk '/Absolute upper-left X/{x=$NF} /Absolute upper-left Y/{y=$NF} /Width/{w=$NF} /Height/{h=$NF} END{print x, y, w, h}')
echo "window at $x,$y size ${width}x$height"
((width >= 1280 - 10 && width <= 1280)) || fail "width $width is not the screen's"
((height >= 1024 - 60 && height <= 1024)) || fail "height $height is not the screen's less a title bar"
((x <= 10 && y <= 60)) || fail "window at $x,$y is not at the top left"
hints=$(xprop -id "$window" WM_NORMAL_HINTS)
min=$(grep -o 'minimum size: [0-9]* by [0-9]*' <<<"$hints" | grep -o '[0-9].*')
max=$(grep -o 'maximum size: [0-9]* by [0-9]*' <<<"$hints" | grep -o '[0-9].*')
[[ -n $min && $min == "$max" ]] || fail "the size is not fixed: $hints"
[[ $(xdotool getactivewindow) == "$window" ]] || fail "the window does not have the focus"

start=$(date +%s%N)
second_status=0
timeout 5 "$folder/tonefield" >"$folder/second.log" 2>&1 || second_status=$?
elapsed_ms=$((($(date +%s%N) - start) / 1000000))
echo "second copy ended after $elapsed_ms ms with status $second_status"
((second_status == 0)) || fail "second copy ended with status $second_status"
((elapsed_ms < 1000)) || fail "second copy took $elapsed_ms ms"
[[ ! -s $folder/second.log ]] || fail "second copy printed: $(cat "$folder/second.log")"
[[ $(xdotool search --onlyvisible --name "Tonefield" | wc -l) -eq 1 ]] || fail "more than one window"
kill -0 "$TF_PID" || fail "the first copy ended"

# The window manager's own close command (Alt+F4 in openbox).
xdotool key --window "$window" --clearmodifiers alt+F4
wait_for_exit "$TF_PID" 3 || fail "closing the window did not end the program"
((exit_status == 0)) || fail "program ended with status $exit_status after close"
echo "PASS"
