#!/usr/bin/env bash
# Installs the Debian packages that building, running and testing need, when they are missing.
# Usage: scripts/install-deps.sh run|test|screenshot
set -euo pipefail

common=(cmake make g++ pkg-config nlohmann-json3-dev libgumbo-dev
        qt6-base-dev qt6-webengine-dev libgl-dev libglx-dev qt6-qpa-plugins fonts-noto-cjk
        qt6-translations-l10n)
# The browser tests also lay out the generated code in Debian's browser engines; WebKitGTK's
# MiniBrowser ships in its library package and runs under Xvfb. The HTTPS search test drives
# them through WebKitWebDriver and npm's puppeteer-core, with a certificate openssl makes.
testing=(libgtest-dev libgmock-dev libbenchmark-dev clang libclang-rt-14-dev
         python3 appstream desktop-file-utils dpkg-dev jq lintian man-db python3-debian
         chromium firefox-esr libwebkit2gtk-4.1-0 webkit2gtk-driver xvfb openbox xdotool
         emscripten nodejs openssl)
# npm installs the page tests' browser drivers from their lock file; a Node.js from elsewhere
# brings its own npm, which Debian's would conflict with.
command -v npm >/dev/null || testing+=(npm)

case "${1:-}" in
  run) wanted=("${common[@]}") ;;
  test) wanted=("${common[@]}" "${testing[@]}") ;;
  screenshot) wanted=("${common[@]}" xvfb xauth fonts-dejavu-core) ;;
  *) echo "usage: $0 run|test|screenshot" >&2; exit 2 ;;
esac

# npm comes with some builds of Node.js and as a package of its own with Debian's.
if [[ "${1:-}" == test ]] && ! command -v npm >/dev/null; then wanted+=(npm); fi

missing=()
for package in "${wanted[@]}"; do
  status=$(dpkg-query -W -f='${Status}' "$package" 2>/dev/null || true)
  [[ "$status" == "install ok installed" ]] || missing+=("$package")
done
[[ ${#missing[@]} -eq 0 ]] && exit 0

sudo=()
[[ $(id -u) -eq 0 ]] || sudo=(sudo)
echo "Installing: ${missing[*]}"
"${sudo[@]}" apt-get update -q
DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y -q "${missing[@]}"
