#!/usr/bin/env bash
# Builds the Debian package from a build folder, unpacks it into a scratch root and checks that
# the installed generator runs and the installed program starts its window and browser.
set -euo pipefail
build=$(realpath "$1")
scratch=$(mktemp -d)
program_pid=
cleanup() {
  local status=$?
  if [[ -n $program_pid ]]; then
    kill "$program_pid" 2>/dev/null || true
    wait "$program_pid" 2>/dev/null || true
  fi
  rm -rf "$scratch"
  exit "$status"
}
trap cleanup EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

(cd "$build" && cpack -G DEB -B "$scratch/out" >"$scratch/cpack.log") || { cat "$scratch/cpack.log"; fail "cpack"; }
deb=$(echo "$scratch"/out/*.deb)
[[ -f $deb ]] || fail "no package in $scratch/out"

depends=$(dpkg-deb -f "$deb" Depends)
for needed in libqt6webenginewidgets6 libqt6widgets6 qt6-qpa-plugins fonts-noto-cjk; do
  [[ $depends == *"$needed"* ]] || fail "Depends lacks $needed: $depends"
done

root=$scratch/root
dpkg -x "$deb" "$root"
for file in usr/bin/pelmora usr/bin/pelmora-gen \
            usr/share/applications/com.example.pelmora.desktop \
            usr/share/icons/hicolor/scalable/apps/com.example.pelmora.svg \
            usr/share/metainfo/com.example.pelmora.metainfo.xml; do
  [[ -f $root/$file ]] || fail "package lacks /$file"
done
desktop-file-validate "$root/usr/share/applications/com.example.pelmora.desktop" || fail "desktop entry"
appstreamcli validate --no-net "$root/usr/share/metainfo/com.example.pelmora.metainfo.xml" >/dev/null \
  || fail "metainfo"

settings=$("$root/usr/bin/pelmora-gen" --print settings) || fail "pelmora-gen --print settings"
[[ $settings == *'"edtdizhi"'* && $settings == *'"edtdingbianju"'* ]] || fail "settings output: $settings"
missing=$(ldd "$root/usr/bin/pelmora" | grep 'not found' || true)
[[ -z $missing ]] || fail "unresolved libraries: $missing"

# The installed program has started when its browser engine lists a page on the debugging port.
port=$(python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
mkdir "$scratch/cwd"
(cd "$scratch/cwd" && QT_QPA_PLATFORM=offscreen QTWEBENGINE_DISABLE_SANDBOX=1 \
  QTWEBENGINE_REMOTE_DEBUGGING=127.0.0.1:$port exec "$root/usr/bin/pelmora") >"$scratch/program.log" 2>&1 &
program_pid=$!
python3 - "$port" "$program_pid" <<'PY' || { cat "$scratch/program.log"; fail "the program did not start its browser"; }
import json, os, sys, time, urllib.request
port, pid = sys.argv[1], int(sys.argv[2])
deadline = time.monotonic() + 90
while time.monotonic() < deadline:
    try:
        os.kill(pid, 0)
    except ProcessLookupError:
        sys.exit("the program exited")
    try:
        pages = json.load(urllib.request.urlopen(f"http://127.0.0.1:{port}/json/list", timeout=2))
        if any(p.get("type") == "page" for p in pages):
            sys.exit(0)
    except OSError:
        pass
    time.sleep(0.25)
sys.exit("timed out")
PY
echo "package ok: $(basename "$deb")"
