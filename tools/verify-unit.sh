#!/usr/bin/env bash
# Checks a systemd unit as systemd would load it: systemd-analyze verify on a
# copy whose ExecStart names the given (built, not installed) program (verify
# needs the program to exist), and whose Documentation= man pages man finds
# (MANPATH=<build>/man for the built pages; VERIFY_MAN=no leaves that check
# out where the build made no pages). With MAX_EXPOSURE, instead scores the copy's
# sandboxing offline (systemd-analyze security --offline=true) and fails above
# that overall exposure (0.0 to 10.0; "OK" is 2.0 or below).
# Usage: verify-unit.sh SYSTEMD-ANALYZE UNIT PROGRAM [MAX_EXPOSURE]
set -euo pipefail
analyze=$1 unit=$2 program=$3 max=${4:-}
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
copy=$dir/$(basename "$unit")
sed -E "s|^ExecStart=[^ ]+|ExecStart=$program|" "$unit" >"$copy"
if [[ -n $max ]]; then
    # --threshold counts tenths.
    threshold=$(awk -v m="$max" 'BEGIN { printf "%d", m * 10 + 0.5 }')
    out=$("$analyze" security --offline=true --threshold="$threshold" "$copy" 2>&1) && status=0 || status=$?
    overall=$(grep -F 'Overall exposure level' <<<"$out" || true)
    echo "${overall:-no overall exposure level in the output}"
    if ((status)) || [[ -z $overall ]]; then
        grep -E '^✗' <<<"$out" || echo "$out"
        echo "unit: exposure above $max"
        exit 1
    fi
    exit 0
fi
out=$("$analyze" verify --man="${VERIFY_MAN:-yes}" "$copy" 2>&1) || { echo "$out"; exit 1; }
# verify reports some faults only as messages.
if grep -E "$(basename "$unit")" <<<"$out"; then
    exit 1
fi
echo "unit: clean"
