#!/usr/bin/env bash
# Builds the Debian packages from ./build (cpack) and checks them as a Debian
# maintainer would: lintian with Debian's default profile, hardening-check on
# every program, desktop-file-validate on the menu entries, appstreamcli on
# the AppStream description (offline), the manual pages (section, synopsis,
# one language, no file named that is not shipped), and the bridge as a
# service (conffile, maintainer scripts, unit). Any finding fails the script.
#   tools/check-package.sh [BUILD_DIR]
set -uo pipefail
cd "$(dirname "$0")/.."
build=$(cd "${1:-build}" && pwd)
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
failures=0
fail() {
    echo "FAIL: $*"
    failures=$((failures + 1))
}

(cd "$build" && cpack -G DEB -B "$out" >"$out/cpack.log" 2>&1) || {
    cat "$out/cpack.log"
    echo "FAIL: cpack"
    exit 1
}
debs=("$out"/*.deb)
echo "packages: ${debs[*]##*/}"
for expected in quelnet quelnet-sim quelnet-bridge; do
    ls "$out/${expected}_"*.deb >/dev/null 2>&1 || fail "no package $expected"
done

# lintian: no error, no warning (informational tags are allowed).
if ! lintian --fail-on error,warning --tag-display-limit 0 "${debs[@]}"; then
    fail "lintian"
fi

root=$out/root
for deb in "${debs[@]}"; do
    dpkg-deb -x "$deb" "$root"
done
# Control-flow protection is built in (-fcf-protection) but cannot show: the
# linker marks a program only when every object it links is marked, and
# Debian 12's C library start files (crt1.o, crti.o) are not; no program of
# Debian 12 itself (/usr/bin/ls, dpkg) passes that check either.
for program in "$root"/usr/bin/*; do
    [[ -f $program ]] || continue
    hardening-check --quiet --nocfprotection "$program" || fail "hardening-check ${program##*/}"
done
for entry in "$root"/usr/share/applications/*.desktop; do
    desktop-file-validate "$entry" || fail "desktop-file-validate ${entry##*/}"
done
for metainfo in "$root"/usr/share/metainfo/*.xml; do
    appstreamcli validate --no-net --pedantic "$metainfo" || fail "appstreamcli validate ${metainfo##*/}"
done
# Manual pages: each in its section, with a synopsis, in one language (the
# headings of a Polish page all Polish, of an English one all English), and
# naming under /usr only files the packages ship.
english='^(NAME|SYNOPSIS|DESCRIPTION|OPTIONS|COMMANDS|EXIT STATUS|ENVIRONMENT|FILES|EXAMPLES|SEE ALSO)$'
polish='^(NAZWA|SKŁADNIA|OPIS|OPCJE|POLECENIA|KOD WYJŚCIA|ŚRODOWISKO|PLIKI|PRZYKŁADY|ZOBACZ TAKŻE)$'
for page in man1/quelnet.1 man1/quelnetctl.1 man1/quelnet-sim.1 man8/quelnet-bridge.8; do
    file=$root/usr/share/man/$page.gz
    if [[ ! -f $file ]]; then
        fail "no manual page $page"
        continue
    fi
    headings=$(zcat "$file" | sed -n 's/^\.SH "\{0,1\}\([^"]*\)"\{0,1\}$/\1/p')
    if grep -qx NAZWA <<<"$headings"; then
        grep -qx SKŁADNIA <<<"$headings" || fail "$page: no SKŁADNIA"
        other=$(grep -E "$english" <<<"$headings" | tr '\n' ' ')
    else
        grep -qx SYNOPSIS <<<"$headings" || fail "$page: no SYNOPSIS"
        other=$(grep -E "$polish" <<<"$headings" | tr '\n' ' ')
    fi
    [[ -z $other ]] || fail "$page mixes languages: headings $other"
    for path in $(MANWIDTH=1000 man -l "$file" 2>/dev/null | grep -oE '/usr/[^ ,;:)]*[^ ,;:).]'); do
        [[ -e $root$path ]] || fail "$page names $path, which no package ships"
    done
done

# The bridge as a service: its configuration a conffile, installed as the
# example (no controller enabled, so the started service waits) and the same
# example in its doc folder; maintainer scripts that enable and start the
# service on install, stop it on remove, reload systemd and purge its state;
# the unit naming the installed program, that configuration and its page.
bridge_deb=$(ls "$out"/quelnet-bridge_*.deb 2>/dev/null | head -1)
if [[ -n $bridge_deb ]]; then
    control=$out/bridge-control
    dpkg-deb -e "$bridge_deb" "$control"
    grep -qx /etc/quelnet/bridge.conf "$control/conffiles" 2>/dev/null ||
        fail "quelnet-bridge: /etc/quelnet/bridge.conf is not a conffile"
    cmp -s "$root/etc/quelnet/bridge.conf" "$root/usr/share/doc/quelnet-bridge/examples/bridge.conf" ||
        fail "quelnet-bridge: /etc/quelnet/bridge.conf is not the example in /usr/share/doc/quelnet-bridge/examples"
    check=$("$root/usr/bin/quelnet-bridge" --config "$root/etc/quelnet/bridge.conf" --check 2>/dev/null)
    [[ $check == "configuration OK: 0 controller(s), 0 circuit(s)" ]] ||
        fail "quelnet-bridge: the installed configuration does not read as one without controllers: $check"
    for step in postinst:'deb-systemd-helper enable' postinst:'deb-systemd-invoke $_dh_action' \
                postinst:'daemon-reload' prerm:'deb-systemd-invoke stop' postrm:'daemon-reload' \
                postrm:'deb-systemd-helper purge' postrm:'rm -rf /var/lib/private/quelnet-bridge'; do
        script=${step%%:*}
        if [[ ! -x $control/$script ]] || ! sh -n "$control/$script"; then
            fail "quelnet-bridge: no usable $script"
        elif ! grep -qF "${step#*:}" "$control/$script"; then
            fail "quelnet-bridge: $script lacks '${step#*:}'"
        fi
    done
    unit=$root/usr/lib/systemd/system/quelnet-bridge.service
    [[ -f $unit ]] || unit=$root/lib/systemd/system/quelnet-bridge.service
    grep -qx 'ExecStart=/usr/bin/quelnet-bridge --config /etc/quelnet/bridge.conf' "$unit" ||
        fail "quelnet-bridge.service: ExecStart does not run /usr/bin/quelnet-bridge with /etc/quelnet/bridge.conf"
    grep -qx 'Documentation=man:quelnet-bridge(8)' "$unit" || fail "quelnet-bridge.service: no Documentation=man:quelnet-bridge(8)"
    if command -v systemd-analyze >/dev/null; then
        systemd-analyze security --offline=true --threshold=20 "$unit" | tail -1 ||
            fail "quelnet-bridge.service: sandboxing scores above 2.0"
    fi
fi

if ((failures)); then
    echo "$failures check(s) failed"
    exit 1
fi
echo "packages clean: lintian, hardening-check, desktop-file-validate, appstreamcli, manual pages, the bridge's service"
