#!/usr/bin/env bash
# The demonstration panel as tools/install-demo.sh installs it: in the editor
# its window lies beside the toolbox, which opens at the screen's top left
# corner, so that no element of the demo is hidden behind the toolbox.
source "$(dirname "$0")/wm_support.sh"
display_or_fail
bash "$wm_support_dir/../../tools/install-demo.sh" "$work" >/dev/null || fail "install-demo.sh failed"

if start_program "Edycja" -k; then
    # A double click on the panel's free background brings the toolbox.
    xdotool mousemove --window "$program_window" 690 380 click --repeat 2 --delay 80 1
    toolbox=
    deadline=$((SECONDS + 10))
    while [[ -z $toolbox ]] && ((SECONDS < deadline)); do
        toolbox=$(xdotool search --all --onlyvisible --pid "$program_pid" --name "Narzędzia" 2>/dev/null | head -n 1)
        sleep 0.1
    done
    if [[ -z $toolbox ]]; then
        fail "no toolbox after a double click on the panel"
    else
        read -r pl pt pw ph <<<"$(outer_rect "$program_window")"
        read -r tl tt tw th <<<"$(outer_rect "$toolbox")"
        if ((pl < tl + tw && tl < pl + pw && pt < tt + th && tt < pt + ph)); then
            fail "the toolbox ($tl $tt $tw $th) covers the demo panel ($pl $pt $pw $ph)"
        fi
    fi
fi
stop_program
finish
