#!/usr/bin/env bash
# Installs the Debian packages that a task needs, when they are missing; each script names its own.
# Usage: scripts/install-deps.sh TASK...
#   run         the release build and its window (scripts/run.sh)
#   test        everything scripts/test.sh builds and runs, on a fresh Debian 12 (CI)
#   fuzz        the asan-fuzz build (scripts/build-asan.sh, scripts/fuzz.sh)
#   bench       the bench build and its report (scripts/bench.sh)
#   web         the page, the web build (scripts/build-web.sh)
#   page        the page driven in headless Chromium (scripts/screenshot.sh page, scripts/bench-web.sh)
#   package     the page and the Debian package (scripts/package.sh)
#   screenshot  the window's and the layouts' pictures (scripts/screenshot.sh window|layouts)
set -euo pipefail

usage() { echo "usage: $0 run|test|fuzz|bench|web|page|package|screenshot..." >&2; exit 2; }

# The code generation and pelmora-gen, in every native build.
native=(cmake make pkg-config nlohmann-json3-dev libgumbo-dev)
# The window, in the builds with PELMORA_GUI, and what it needs to run: the platform plugins, a
# CJK font for its texts and Qt's translations of its own.
window=(g++ qt6-base-dev qt6-webengine-dev libssl-dev libgl-dev libglx-dev qt6-qpa-plugins fonts-noto-cjk
        qt6-translations-l10n)

declare -A wanted=()
want() { local package; for package; do wanted[$package]=1; done; }

add_task() {
  case "$1" in
    run) want "${native[@]}" "${window[@]}" ;;
    fuzz) want "${native[@]}" clang libclang-rt-14-dev libgtest-dev ;;
    bench) add_task run; want libbenchmark-dev jq ;;
    # emscripten's optimiser runs on Node.js; the build fetches gumbo's sources over https.
    web) want cmake make emscripten nodejs python3 nlohmann-json3-dev ca-certificates ;;
    # npm installs the drivers from tests/web's lock file; a Node.js from elsewhere brings its own
    # npm, which Debian's would conflict with.
    page)
      add_task web
      want chromium
      command -v npm >/dev/null || want npm
      ;;
    # cpack's dependency list: file finds the programs, dpkg-shlibdeps their libraries.
    package) add_task run; add_task web; want dpkg-dev file ;;
    screenshot) add_task run; want xvfb xauth fonts-dejavu-core ;;
    # The dev build has the benchmarks. The package's test checks it with lintian, man, appstream,
    # desktop-file-utils and python3-debian. The browser tests lay out the generated code and the
    # page in Debian's browser engines; WebKitGTK's MiniBrowser ships in its library package and
    # runs under Xvfb, driven through WebKitWebDriver, with a certificate openssl makes for the
    # HTTPS search. The window's placement and the program run under Xvfb with Openbox, driven by
    # xdotool; xclip stands for another program copying while the window is in use.
    test)
      add_task package
      add_task fuzz
      add_task page
      want libbenchmark-dev python3 appstream desktop-file-utils lintian man-db python3-debian \
           firefox-esr libwebkit2gtk-4.1-0 webkit2gtk-driver xvfb openbox xdotool xclip openssl
      ;;
    *) usage ;;
  esac
}

[[ $# -gt 0 ]] || usage
for task; do add_task "$task"; done

declare -A installed=()
while read -r selection flag state package; do
  if [[ "$selection $flag $state" == "install ok installed" ]]; then installed[$package]=1; fi
done < <(dpkg-query -W -f='${Status} ${Package}\n' "${!wanted[@]}" 2>/dev/null || true)
missing=()
for package in "${!wanted[@]}"; do
  [[ -v "installed[$package]" ]] || missing+=("$package")
done
[[ ${#missing[@]} -eq 0 ]] && exit 0
mapfile -t missing < <(printf '%s\n' "${missing[@]}" | sort)

sudo=()
[[ $(id -u) -eq 0 ]] || sudo=(sudo)
echo "Installing: ${missing[*]}"
"${sudo[@]}" apt-get update -q
DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y -q "${missing[@]}"
