#!/usr/bin/env bash
# Builds the Debian package from a build folder and checks it: lintian reports nothing, the
# manual pages render without warnings, the package, pelmora-gen, the manual pages, the changelog
# and the AppStream data all carry the project's version, the page pelmora.html is there, and,
# unpacked into a scratch root, the generator runs and the program starts its window and browser.
# Usage: check_package.sh BUILD_DIR VERSION
set -euo pipefail
build=$(realpath "$1")
version=$2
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

# Debian's checker at its default level (errors and warnings) must have nothing to say.
report=$(lintian --fail-on error,warning "$deb" 2>"$scratch/lintian.log") \
  || fail "lintian reports:"$'\n'"$report"$'\n'"$(cat "$scratch/lintian.log")"
[[ -z $report ]] || fail "lintian reports:"$'\n'"$report"

[[ $(dpkg-deb -f "$deb" Version) == "$version" ]] || fail "package version $(dpkg-deb -f "$deb" Version), not $version"
depends=$(dpkg-deb -f "$deb" Depends)
for needed in libqt6webenginewidgets6 libqt6widgets6 qt6-qpa-plugins fonts-noto-cjk qt6-translations-l10n; do
  [[ $depends == *"$needed"* ]] || fail "Depends lacks $needed: $depends"
done

root=$scratch/root
dpkg -x "$deb" "$root"
for file in usr/bin/pelmora usr/bin/pelmora-gen \
            usr/share/applications/com.example.pelmora.desktop \
            usr/share/icons/hicolor/scalable/apps/com.example.pelmora.svg \
            usr/share/metainfo/com.example.pelmora.metainfo.xml \
            usr/share/doc/pelmora/copyright usr/share/doc/pelmora/changelog.gz \
            usr/share/man/man1/pelmora.1.gz usr/share/man/man1/pelmora-gen.1.gz \
            usr/share/pelmora/pelmora.html; do
  [[ -f $root/$file ]] || fail "package lacks /$file"
done

grep -q 'id="btntiaoshi"' "$root/usr/share/pelmora/pelmora.html" || fail "pelmora.html holds no panel"

# Found by name as after installing, rendered for a UTF-8 and for an ASCII terminal, with groff's
# warnings on.
for page in pelmora pelmora-gen; do
  for locale in C.UTF-8 C; do
    shown=$(LC_ALL=$locale MANWIDTH=80 man --warnings -M "$root/usr/share/man" "$page" 2>"$scratch/man.log") \
      || fail "man $page ($locale): $(cat "$scratch/man.log")"
    [[ ! -s $scratch/man.log ]] || fail "man $page ($locale) warns: $(cat "$scratch/man.log")"
    [[ $shown == *"pelmora $version"* ]] || fail "man $page ($locale) does not show version $version"
  done
done

zcat "$root/usr/share/doc/pelmora/changelog.gz" >"$scratch/changelog"
newest=$(dpkg-parsechangelog -l "$scratch/changelog" -S Version 2>"$scratch/changelog.log") \
  || fail "changelog: $(cat "$scratch/changelog.log")"
[[ ! -s $scratch/changelog.log ]] || fail "changelog: $(cat "$scratch/changelog.log")"
[[ $newest == "$version" ]] || fail "changelog's newest entry is $newest, not $version"
# The system's Python, where Debian's python3-debian lives.
/usr/bin/python3 - "$root/usr/share/doc/pelmora/copyright" <<'PY' || fail "copyright file"
import sys
from debian.copyright import Copyright
with open(sys.argv[1], encoding="utf-8") as file:
    copyright = Copyright(file, strict=True)
texts = {p.license.synopsis: p.license.text for p in copyright.all_license_paragraphs()}
for files in copyright.all_files_paragraphs():
    text = files.license.text or texts.get(files.license.synopsis, "")
    if not text.strip():
        sys.exit(f"no text for licence {files.license.synopsis} of {files.files}")
PY
desktop-file-validate "$root/usr/share/applications/com.example.pelmora.desktop" || fail "desktop entry"
appstreamcli validate --no-net "$root/usr/share/metainfo/com.example.pelmora.metainfo.xml" >/dev/null \
  || fail "metainfo"

release=$(python3 -c 'import sys, xml.etree.ElementTree as tree
print(tree.parse(sys.argv[1]).find("releases/release").get("version"))' "$root/usr/share/metainfo/com.example.pelmora.metainfo.xml")
[[ $release == "$version" ]] || fail "AppStream's newest release is $release, not $version"

shown_version=$("$root/usr/bin/pelmora-gen" --version) || fail "pelmora-gen --version"
[[ $shown_version == "pelmora-gen $version" ]] || fail "pelmora-gen --version shows: $shown_version"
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
