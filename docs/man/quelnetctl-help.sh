#!/usr/bin/env bash
# quelnetctl-help.sh QUELNETCTL --help|--version: the tool's help and the help
# of every one of its commands, laid out for help2man so that quelnetctl(1)
# documents every command and option from the program itself:
#   - the usage line of every command joins the tool's own in the synopsis
#     ("lub:" lines);
#   - the command list, each command tagged with its summary;
#   - the program's options and the options the commands share (a command's
#     block of options that holds --help), each described once;
#   - a section with one subsection per command: its summary, the rest of its
#     description, its own options, and the names of the shared options it
#     takes.
# tests/cli/test_man_page.sh checks the page made from this against the
# program's --help.
set -euo pipefail
ctl=$1
shift
if [[ ${1:-} != --help ]]; then
    exec "$ctl" "$@"
fi
main=$("$ctl" --help)

# The commands: the entries of the main help's command list (two blanks in,
# each followed by its summary six blanks in), as the words before the first
# operand ("panel check [FILE]" is the command "panel check").
mapfile -t commands < <(awk '
    /^  [a-z]/ { c = ""; for (i = 1; i <= NF && $i ~ /^[a-z][a-z-]*$/; ++i) c = c (c ? " " : "") $i
                 print c; seen = 1; next }
    seen && /^      / { next }
    seen { exit }' <<<"$main")
if ((${#commands[@]} == 0)); then
    echo "quelnetctl-help.sh: no command list in the help of $ctl" >&2
    exit 1
fi

# One awk program lays it all out from the main help followed by each
# command's help, each begun by a form feed line.
{
    printf '%s\n' "$main"
    for command in "${commands[@]}"; do
        printf '\f\n'
        # shellcheck disable=SC2086 # a command is one or two words
        "$ctl" $command --help
    done
} | awk -v prog="$(basename "$ctl")" -v commands="$(printf '%s\n' "${commands[@]}")" '
function words(s,    parts) { gsub(/^ +| +$/, "", s); return s == "" ? 0 : split(s, parts, / +/) }
function option_block(d, i) { return line[d, i] ~ /^[^ ].*:$/ && line[d, i + 1] ~ /^  -/ }
# Reads the help of document d: its title, usage, description (body) and
# blocks of options; the program options (main help), the options shared by
# the commands (the block that holds --help) and each command own.
function parse(d,    i, tag, text, names, w, block_heading, has_help, block, tags, k, n_tags) {
    for (i = 1; i <= n[d] && line[d, i] !~ ("^[^ ]+: " prog "( |$)"); ++i)
        title[d] = title[d] line[d, i] "\n"
    usage[d] = line[d, i]; sub(/^[^ ]+: /, "", usage[d])
    for (++i; i <= n[d] && line[d, i] ~ /^ +[^ ]/; ++i) { s = line[d, i]; sub(/^ +/, "", s); usage[d] = usage[d] " " s }
    for (; i <= n[d] && !option_block(d, i); ++i) { n_body[d]++; body[d, n_body[d]] = line[d, i] }
    while (i <= n[d] && option_block(d, i)) {
        block_heading = line[d, i]; block = ""; has_help = 0; n_tags = 0
        for (++i; i <= n[d] && (line[d, i] ~ /^  -/ || line[d, i] ~ /^    /); ++i) {
            if (line[d, i] ~ /^  -/) {
                tag = substr(line[d, i], 3); sub(/   .*/, "", tag); tags[++n_tags] = tag
                has_help = has_help || tag ~ /^--help([ ,]|$)/
            }
            text[n_tags] = text[n_tags] line[d, i] "\n"
        }
        for (; i <= n[d] && line[d, i] == ""; ++i) {}
        if (d == 0) {
            program_heading = block_heading
            for (k = 1; k <= n_tags; ++k) { program_opts = program_opts text[k]; listed[tags[k]] = 1 }
        } else if (has_help) {
            shared_heading = block_heading; names = ""
            for (k = 1; k <= n_tags; ++k) {
                split(tags[k], w, /[ ,]+/); names = names (names ? ", " : "") w[1]
                if (!(tags[k] in listed)) { listed[tags[k]] = 1; shared_opts = shared_opts text[k] }
            }
            shared_names[d] = names
        } else {
            for (k = 1; k <= n_tags; ++k) own[d] = own[d] text[k]
        }
        delete text
    }
    for (; i <= n[d]; ++i) footer[d] = footer[d] line[d, i] "\n"
}
BEGIN { n_commands = split(commands, command, "\n"); doc = 0 }
/^\f$/ { ++doc; next }
{ line[doc, ++n[doc]] = $0 }
END {
    for (d = 0; d <= doc; ++d) parse(d)
    printf "%sUżycie: %s\n", title[0], usage[0]
    for (d = 1; d <= n_commands; ++d) printf "  lub: %s\n", usage[d]
    # The command list, each summary tagged to its command (help2man takes
    # text 20 or more blanks in as the paragraph of the line before).
    entry = 0
    for (i = 1; i <= n_body[0]; ++i) {
        s = body[0, i]
        if (s ~ /^      [^ ]/) {
            sub(/^ +/, "", s); summary[entry] = summary[entry] " " s; s = sprintf("%30s%s", "", s)
        } else if (s ~ /^  [a-z]/) {
            ++entry
        }
        print s
    }
    # The footer: a line that ends a sentence ends its paragraph.
    n_footer = split(footer[0], footer_lines, "\n")
    for (i = 1; i <= n_footer; ++i) printf "%s\n%s", footer_lines[i], (footer_lines[i] ~ /\.$/ ? "\n" : "")
    printf "\n"
    printf "Opcje:\n%s\n%s\n%s\n%s\n", program_heading, program_opts, shared_heading, shared_opts
    printf "*Polecenia*\n"
    for (d = 1; d <= n_commands; ++d) {
        printf "Polecenie %s:\n", command[d]
        # The summary (as many words as the main help gives it) and the rest
        # of the description as paragraphs; an indented line (a form of the
        # command, with the deeper indented lines that continue it) stands
        # apart.
        want = words(summary[d]); got = 0; i = 1
        for (; i <= n_body[d] && got < want; ++i) { printf "  %s\n", body[d, i]; got += words(body[d, i]) }
        apart = 1
        for (; i <= n_body[d]; ++i) {
            s = body[d, i]
            if (s == "") {
                apart = 1
            } else if (s ~ /^ /) {
                match(s, /^ +/); depth = RLENGTH
                while (i < n_body[d] && match(body[d, i + 1], /^ +/) && RLENGTH > depth) {
                    t = body[d, ++i]; sub(/^ +/, "", t); s = s " " t
                }
                printf "\n  %s\n", s; apart = 1
            } else {
                printf "%s  %s\n", (apart ? "\n" : ""), s; apart = 0
            }
        }
        if (own[d] != "") printf "\n%s", own[d]
        if (shared_names[d] != "") printf "\n  %s %s.\n", shared_heading, shared_names[d]
        printf "\n"
    }
}'
