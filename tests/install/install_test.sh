#!/usr/bin/env bash
# install_test.sh BUILD_DIR: installs the build into a temporary prefix and
# checks what a desktop and a site see of it: menu entries valid and with
# their icons, every program answering --version, and the station keeping
# its files in $XDG_DATA_HOME/vestra rather than beside its binary.
set -euo pipefail
build=$1
work=$(mktemp -d)
station_pid=
cleanup() {
  [ -z "$station_pid" ] || kill "$station_pid" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
prefix=$work/prefix
failures=0
fail() {
  echo "FAIL: $*" >&2
  failures=$((failures + 1))
}

cmake --install "$build" --prefix "$prefix" >"$work/install.log"

programs=(vestra-m vestra-setup swipe-viewer vestra-replay zeleventplayer ipsetter
  vestra-evidence hgdtool recdb ipsetter-cli msgclient cardreader-sim videoserver-sim ipdevice-sim vestra-demo-data)
for program in "${programs[@]}"; do
  [ -x "$prefix/bin/$program" ] || fail "$program is not installed in bin"
done
for sound in bleep9 computer_beep3 doorbell alarm2; do
  [ -f "$prefix/share/vestra/sounds/$sound.wav" ] || fail "sound $sound.wav is not installed"
done

entries=("$prefix"/share/applications/*.desktop)
[ "${#entries[@]}" -eq 6 ] || fail "expected 6 menu entries, found ${#entries[@]}"
for entry in "${entries[@]}"; do
  desktop-file-validate "$entry" || fail "$(basename "$entry") is not a valid desktop entry"
  icon=$(sed -n 's/^Icon=//p' "$entry")
  program=$(sed -n 's/^Exec=//p' "$entry")
  [ -x "$prefix/bin/$program" ] || fail "$(basename "$entry") starts $program, not installed"
  for file in scalable/apps/$icon.svg 48x48/apps/$icon.png 256x256/apps/$icon.png; do
    [ -f "$prefix/share/icons/hicolor/$file" ] || fail "$(basename "$entry"): no icon $file"
  done
  grep -q '^Name\[zh_TW\]=' "$entry" || fail "$(basename "$entry") has no Traditional Chinese name"
done

# No display is needed to ask for the version or the help.
for program in "${programs[@]}"; do
  version=$(env -u DISPLAY -u QT_QPA_PLATFORM "$prefix/bin/$program" --version) ||
    fail "$program --version exited with $?"
  [[ $version =~ ^$program\ [0-9]+\.[0-9]+\.[0-9]+$ ]] || fail "$program --version said: $version"
  env -u DISPLAY -u QT_QPA_PLATFORM "$prefix/bin/$program" --help >"$work/help" ||
    fail "$program --help exited with $?"
  grep -q -- '--site' "$work/help" || fail "$program --help does not list --site"
  status=0
  env -u DISPLAY -u QT_QPA_PLATFORM "$prefix/bin/$program" --no-such-option \
    >"$work/out" 2>"$work/err" || status=$?
  [ "$status" -eq 2 ] || fail "$program with a wrong option exited with $status, not 2"
  [ "$(wc -l <"$work/err")" -eq 1 ] || fail "$program with a wrong option wrote: $(cat "$work/err")"
done

# The installed station on a fresh account.
home=$work/home
mkdir -p "$home"
ls -A "$prefix/bin" >"$work/bin-before"
HOME=$home QT_QPA_PLATFORM=offscreen env -u XDG_DATA_HOME -u VESTRA_SITE \
  "$prefix/bin/vestra-m" --message-port 0 >"$work/station.out" 2>"$work/station.err" &
station_pid=$!
site=$home/.local/share/vestra
for _ in $(seq 300); do
  [ -s "$work/station.out" ] && break
  kill -0 "$station_pid" 2>/dev/null || break
  sleep 0.1
done
first_line=$(head -n 1 "$work/station.out")
[ "$first_line" = "site folder: $site" ] || fail "the station's first line is: $first_line"
[ -d "$site" ] || fail "the station did not create $site"
kill "$station_pid" 2>/dev/null || true
wait "$station_pid" 2>/dev/null || true
station_pid=
ls -A "$prefix/bin" >"$work/bin-before-check"
diff -u "$work/bin-before" "$work/bin-before-check" || fail "the station wrote beside its binary"

if ((failures)); then
  echo "$failures check(s) failed" >&2
  exit 1
fi
echo "install checks passed"
