#!/usr/bin/env bash
# Builds the page (the web preset) and the Debian package holding it (the package preset) into
# build-package/.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh package
scripts/build-web.sh
cmake --preset package
cmake --build --preset package --parallel "$(nproc)"
(cd build-package && cpack -G DEB)
ls build-package/pelmora_*.deb
