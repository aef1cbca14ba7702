#!/usr/bin/env bash
# quelnetctl(1), as built and as man shows it, against the program's own help:
# every command of `quelnetctl --help` has its usage line in SKŁADNIA and a
# subsection "Polecenie COMMAND:" in POLECENIA with its description and every
# option of its own (name and text); the options it shares with other commands
# are named there and described in OPCJE, as are the program's options; every
# exit code the help names is an entry of KOD WYJŚCIA. An option, a command or
# an exit code added to the program without reaching the page fails here.
#   test_man_page.sh QUELNETCTL PAGE
set -uo pipefail
ctl=$1 page=$2
failures=0
fail() {
    echo "FAIL: $*"
    failures=$((failures + 1))
}
# Whitespace runs as one blank, so that text wrapped by the program and by
# man compares equal.
flat() { tr -s ' \n\t' '   ' | sed 's/^ //; s/ $//'; }

rendered=$(MANWIDTH=200 LC_ALL=C.UTF-8 man --nh --nj -l "$page" 2>&1) || {
    echo "$rendered"
    echo "FAIL: man cannot show $page"
    exit 1
}
# A section (heading at the left margin) and a subsection (three blanks in).
section() { awk -v h="$1" '$0 == h {on = 1; next} on && /^[^ ]/ {exit} on' <<<"$rendered"; }
subsection() { awk -v h="   $2" '$0 == h {on = 1; next} on && /^ {0,3}[^ ]/ {exit} on' <<<"$(section "$1")"; }
synopsis=$(section SKŁADNIA | flat)
options=$(section OPCJE | flat)
exits=$(section "KOD WYJŚCIA")
[[ -n $synopsis && -n $options && -n $exits && -n $(section POLECENIA) ]] ||
    fail "the page lacks SKŁADNIA, OPCJE, POLECENIA or KOD WYJŚCIA"

# Option blocks of a help text, as "heading<TAB>tag<TAB>text" lines: a block is
# a line ending in ":" followed by lines two blanks in that begin with "-",
# each continued by lines further in.
option_entries() {
    awk 'function put() { if (tag != "") print heading "\t" tag "\t" text; tag = "" }
         /^[^ ].*:$/ { put(); heading = $0; next }
         /^  -/ && heading != "" { put(); tag = substr($0, 3); sub(/   .*/, "", tag)
                                   text = substr($0, 3 + length(tag)); sub(/^ +/, "", text); next }
         /^    +[^ ]/ && tag != "" { line = $0; sub(/^ +/, "", line); text = text (text == "" ? "" : " ") line; next }
         { put(); heading = "" }
         END { put() }'
}

main=$("$ctl" --help)
# The program's own options.
while IFS=$'\t' read -r _ tag text; do
    [[ $options == *"$tag $text"* ]] || fail "OPCJE lacks the program option '$tag $text'"
done < <(option_entries <<<"$main")

# The commands: the entries of the command list (two blanks in, summaries six
# blanks in), as the words before the first operand.
mapfile -t commands < <(awk '
    /^  [a-z]/ { c = ""; for (i = 1; i <= NF && $i ~ /^[a-z][a-z-]*$/; ++i) c = c (c ? " " : "") $i
                 print c; seen = 1; next }
    seen && /^      / { next }
    seen { exit }' <<<"$main")
((${#commands[@]} > 1)) || fail "no command list in quelnetctl --help"

for command in "${commands[@]}"; do
    # shellcheck disable=SC2086 # a command is one or two words
    help=$("$ctl" $command --help) || { fail "quelnetctl $command --help"; continue; }
    usage=$(awk 'NR == 1 {sub(/^[^ ]+: /, ""); print; next} /^ +[^ ]/ {print; next} {exit}' <<<"$help" | flat)
    [[ $synopsis == *"$usage"* ]] || fail "SKŁADNIA lacks '$usage'"
    sub=$(subsection POLECENIA "Polecenie $command:" | flat)
    if [[ -z $sub ]]; then
        fail "POLECENIA has no subsection 'Polecenie $command:'"
        continue
    fi
    # The description: the lines after the usage up to the first option block.
    description=$(awk '{line[NR] = $0}
                       END { i = 2; while (line[i] ~ /^ +[^ ]/) ++i
                             for (; i <= NR && !(line[i] ~ /^[^ ].*:$/ && line[i + 1] ~ /^  -/); ++i) print line[i] }' \
                      <<<"$help" | flat)
    [[ -n $description && $sub == *"$description"* ]] ||
        fail "'Polecenie $command:' lacks its description '$description'"
    entries=$(option_entries <<<"$help")
    shared_heading=$(awk -F'\t' '$2 ~ /^--help([ ,]|$)/ {print $1; exit}' <<<"$entries")
    [[ -n $shared_heading ]] || fail "quelnetctl $command --help has no block of shared options (--help)"
    while IFS=$'\t' read -r heading tag text; do
        name=${tag%%[ ,]*}
        if [[ $heading == "$shared_heading" ]]; then
            # A shared option: named in the command's subsection, described in OPCJE.
            [[ $sub == *"$name"* ]] || fail "'Polecenie $command:' does not name the shared option $name"
            [[ $options == *"$tag $text"* ]] || fail "OPCJE lacks '$tag $text' (quelnetctl $command)"
        else
            [[ $sub == *"$tag $text"* ]] || fail "'Polecenie $command:' lacks its option '$tag $text'"
        fi
    done <<<"$entries"
done

# Every exit code the help names ("Kod wyjścia: 0 powodzenie, 1 błąd, ...").
codes=$(flat <<<"$main" | grep -o 'Kod wyjścia:[^.]*' | grep -oE '\b[0-9]+\b' || true)
[[ -n $codes ]] || fail "quelnetctl --help names no exit code"
for code in $codes; do
    grep -qE "^ {7}$code( |$)" <<<"$exits" || fail "KOD WYJŚCIA has no entry $code"
done

if ((failures)); then
    echo "$failures difference(s) between quelnetctl(1) and quelnetctl's help"
    exit 1
fi
echo "quelnetctl(1): ${#commands[@]} commands, their options and exit codes ($(tr '\n' ' ' <<<"$codes")) documented"
