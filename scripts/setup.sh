#!/usr/bin/env bash
# Installs the Debian packages the build needs (when missing) and builds into build/: the targets
# named as arguments (./play: the game and its content), else everything (./test).
# PITCHQUIZ_SETUP_FOR_TESTS=1: what everything needs is installed and configured (./test's), but
# only the targets named are built (./test builds the rest while the browser's part starts).
set -euo pipefail
cd "$(dirname "$0")/.."
everything=0
if (($# == 0)) || [ -n "${PITCHQUIZ_SETUP_FOR_TESTS:-}" ]; then everything=1; fi

# What the game needs to build, run and be packaged (./play; cpack in build/ makes the Debian
# package with dpkg-dev, which build-essential brings, and file).
packages=(build-essential cmake ninja-build pkg-config libsqlite3-dev nlohmann-json3-dev libcli11-dev
  libsdl2-dev libsdl2-image-dev libsdl2-ttf-dev libsdl2-mixer-dev libbullet-dev libpng-dev zlib1g-dev
  libx11-dev fonts-dejavu-core file
  gettext  # msgfmt compiles the languages' catalogues (po/), xgettext makes their template
  libcurl4-openssl-dev  # the online services client (--services)
  libwebp-dev  # the demo portraits are written as WebP (tools/gen_content)
  libvips-dev  # the pack builder (--make-pack) decodes and scales photos with it
  libuchardet-dev  # ...and guesses the code page of a roster that is no UTF-8 with it
  libopencv-objdetect-dev opencv-data)  # and finds the faces its crops keep (OpenCV's detectors)

# What only ./test needs (a build of everything): ./play starts the game without them.
if ((everything)); then
  packages+=(libgtest-dev libgmock-dev libbenchmark-dev)  # the test programs and the benchmarks
  packages+=(xvfb xdotool)  # the tests that close the game's window from outside
  packages+=(clang libclang-rt-14-dev)  # the sanitizer build and the fuzz targets
  packages+=(emscripten nodejs chromium tcl dpkg-dev)  # the browser build (scripts/web/) and its test
  packages+=(webp vorbis-tools python3-fonttools)  # the site's pictures, sounds and font subset (cmake/web.cmake)
  packages+=(chromium-sandbox)  # Chromium's sandbox for a user who is not root (root runs without)
  # The Debian package: built, checked and its files validated; xprop reads the window's icon.
  packages+=(lintian desktop-file-utils appstream x11-utils)
  # The online services' server (server/) and its tests against a real PostgreSQL cluster.
  packages+=(libboost-dev libpq-dev libssl-dev postgresql-15 libcpp-httplib-dev)  # httplib: the tests' client
fi

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if ((everything)); then
  command -v npm >/dev/null || missing+=(npm)  # a nodejs of its own may bring npm along
fi
if ((${#missing[@]})); then
  echo "setup: installing ${missing[*]}"
  if [ "$(id -u)" -ne 0 ]; then SUDO=sudo; else SUDO=; fi
  # Another install on the machine (a second clone's set-up) holds dpkg's lock for a while: wait.
  $SUDO apt-get -o DPkg::Lock::Timeout=900 update -qq
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get -o DPkg::Lock::Timeout=900 install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
fi

jobs="${JOBS:-$(nproc)}"  # JOBS: the build's parallelism (default: every core)
# A build of everything has the test programs, so GoogleTest must be found; the game's own
# targets build without it.
# PITCHQUIZ_SANITIZED_SUITES (./test's): the suites it runs in its sanitizer build only, which
# this build then leaves out (always passed, so that a later set-up without it builds them again).
tests=()
if ((everything)); then tests=(-DPITCHQUIZ_TESTS=ON); fi
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo "${tests[@]}" \
  "-DPITCHQUIZ_SANITIZED_SUITES=${PITCHQUIZ_SANITIZED_SUITES:-}" >/dev/null
targets=()
for t in "$@"; do targets+=(--target "$t"); done
cmake --build build -j "$jobs" "${targets[@]}"
