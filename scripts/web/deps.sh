#!/usr/bin/env bash
# The libraries of the browser build, compiled by emscripten from Debian's own sources, once per
# machine: into $PITCHQUIZ_WEB_CACHE/<key>/prefix, where <key> names the source versions and this
# recipe. A later run (another clone too) finds the prefix and returns at once. Prints the prefix.
#
# Sources come through `apt-get source` against a deb-src list of our own under the cache, so the
# system's apt configuration is left as it was. Nothing is downloaded at build time by emscripten.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
cache="${PITCHQUIZ_WEB_CACHE:-/var/cache/pitchquiz-web}"
export NODE_PATH="${NODE_PATH:-/usr/share/nodejs}"
# A user who may not write the machine's cache (root made it) takes its libraries from there when
# they are built already, and otherwise builds them into a cache of their own.
shared=
if [ -z "${PITCHQUIZ_WEB_CACHE:-}" ] && ! { mkdir -p "$cache" 2>/dev/null && [ -w "$cache" ]; }; then
  shared=$cache
  cache="${XDG_CACHE_HOME:-$HOME/.cache}/pitchquiz-web"
fi
mkdir -p "$cache"

# Debian source package and the version to fall back to when the newest is missing from the
# archive (the release's own version).
packages=(libsdl2 libsdl2-image libsdl2-ttf libsdl2-mixer freetype libpng1.6 zlib bullet sqlite3 libwebp)

has_lists() { [ -n "$(ls "$1/lists" 2>/dev/null | grep -v partial)" ]; }
apt_dir="$cache/apt"
mkdir -p "$apt_dir/lists/partial" "$apt_dir/archives/partial"
if [ -n "$shared" ] && has_lists "$shared/apt"; then
  # Read only: the machine's lists name the versions its libraries were built from.
  lists_dir="$shared/apt"
else
  lists_dir="$apt_dir"
  cat > "$apt_dir/sources.list" <<'EOF'
deb-src http://deb.debian.org/debian bookworm main
deb-src http://deb.debian.org/debian bookworm-updates main
deb-src http://deb.debian.org/debian-security bookworm-security main
EOF
fi
apt_opts=(-o "Dir::Etc::SourceList=$lists_dir/sources.list" -o Dir::Etc::SourceParts=/dev/null
  -o "Dir::State::Lists=$lists_dir/lists" -o "Dir::Cache::Archives=$apt_dir/archives")
if ! has_lists "$lists_dir"; then
  apt-get "${apt_opts[@]}" update -qq >&2
fi

# All versions of a source package the list knows, newest first.
versions() { apt-cache "${apt_opts[@]}" showsrc "$1" 2>/dev/null | sed -n 's/^Version: //p' | sort -rV | uniq; }

declare -A version
for p in "${packages[@]}"; do
  version[$p]="$(versions "$p" | head -1)"
  [ -n "${version[$p]}" ] || { echo "pitchquiz: no Debian source of $p is known to apt" >&2; exit 1; }
done

key="$( { for p in "${packages[@]}"; do echo "$p=${version[$p]}"; done; emcc --version | head -1; cat "$0"; } |
  sha256sum | cut -c1-16)"
root="$cache/$key"
prefix="$root/prefix"
if [ -f "$prefix/.done" ]; then
  echo "$prefix"
  exit 0
fi
if [ -n "$shared" ] && [ -f "$shared/$key/prefix/.done" ]; then
  echo "$shared/$key/prefix"
  exit 0
fi
# Two clones set up at once build the same libraries once: the second waits for the first.
exec {lockfd}>"$cache/$key.lock"
flock "$lockfd"
if [ -f "$prefix/.done" ]; then
  echo "$prefix"
  exit 0
fi

jobs="${PITCHQUIZ_WEB_DEPS_JOBS:-$(nproc)}"
src="$root/src"
rm -rf "$root"
mkdir -p "$src" "$prefix"
log="$root/build.log"
echo "web deps: building the libraries into $prefix (log: $log)" >&2

# Fetches the source of $1 into $src/$1 (the newest version, else an older one the archive has).
fetch() {
  local p="$1" v dir
  for v in $(versions "$p"); do
    rm -rf "$src/$p.tmp" && mkdir -p "$src/$p.tmp"
    if (cd "$src/$p.tmp" && apt-get "${apt_opts[@]}" source -qq --download-only "$p=$v" >>"$log" 2>&1 &&
        dpkg-source --no-check -x ./*.dsc tree >>"$log" 2>&1); then
      mv "$src/$p.tmp/tree" "$src/$p"
      rm -rf "$src/$p.tmp"
      echo "web deps: $p $v" >&2
      return 0
    fi
  done
  echo "pitchquiz: cannot fetch the Debian source of $p (see $log)" >&2
  exit 1
}

flags="-O2"  # the page runs on one thread (no shared memory): it needs no special headers from its host
# setjmp and longjmp (libpng's errors, FreeType's rasterizer) and C++ exceptions (Bullet) as
# WebAssembly's own instructions: the default way sends every call that may unwind out to the
# page's script and back. The game links with the same two (cmake/web.cmake): the two ways cannot
# be mixed in one program.
flags="$flags -sSUPPORT_LONGJMP=wasm"
cxx_eh="-fwasm-exceptions"
cmake_build() {
  local name="$1" dir="$2"; shift 2
  emcmake cmake -S "$dir" -B "$root/build/$name" -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_INSTALL_PREFIX="$prefix" -DCMAKE_PREFIX_PATH="$prefix" -DCMAKE_FIND_ROOT_PATH="$prefix" \
    -DCMAKE_C_FLAGS="$flags" -DCMAKE_CXX_FLAGS="$flags $cxx_eh" -DBUILD_SHARED_LIBS=OFF \
    -DCMAKE_POLICY_DEFAULT_CMP0074=NEW "$@" >>"$log" 2>&1
  cmake --build "$root/build/$name" -j "$jobs" >>"$log" 2>&1
  cmake --install "$root/build/$name" >>"$log" 2>&1
  echo "web deps: built $name" >&2
}

for p in "${packages[@]}"; do fetch "$p" & done
wait
for p in "${packages[@]}"; do [ -d "$src/$p" ] || { echo "pitchquiz: the source of $p is missing" >&2; exit 1; }; done

# zlib: Debian's source leaves out the Windows files its CMake list names; its C files are few.
(
  cd "$src/zlib"
  mkdir -p "$root/build/zlib" "$prefix/lib" "$prefix/include"
  for c in adler32 compress crc32 deflate gzclose gzlib gzread gzwrite infback inffast inflate inftrees \
    trees uncompr zutil; do
    emcc $flags -DHAVE_UNISTD_H -c "$c.c" -o "$root/build/zlib/$c.o"
  done
  emar rcs "$prefix/lib/libz.a" "$root/build/zlib"/*.o
  cp zlib.h zconf.h "$prefix/include/"
) >>"$log" 2>&1
echo "web deps: built zlib" >&2
cmake_build libpng "$src/libpng1.6" -DPNG_SHARED=OFF -DPNG_TESTS=OFF -DPNG_EXECUTABLES=OFF \
  -DPNG_HARDWARE_OPTIMIZATIONS=OFF -DZLIB_ROOT="$prefix"
cmake_build freetype "$src/freetype" -DFT_REQUIRE_ZLIB=ON -DFT_DISABLE_BZIP2=ON -DFT_DISABLE_PNG=ON \
  -DFT_DISABLE_HARFBUZZ=ON -DFT_DISABLE_BROTLI=ON -DZLIB_ROOT="$prefix"
cmake_build sdl2 "$src/libsdl2" -DSDL_SHARED=OFF -DSDL_STATIC=ON -DSDL_TEST=OFF -DSDL_THREADS=OFF \
  -DSDL_PTHREADS=OFF
# WebP: only its decoder, which is all the page needs of it.
cmake_build libwebp "$src/libwebp" -DWEBP_USE_THREAD=OFF -DWEBP_ENABLE_SIMD=OFF -DWEBP_BUILD_ANIM_UTILS=OFF \
  -DWEBP_BUILD_CWEBP=OFF -DWEBP_BUILD_DWEBP=OFF -DWEBP_BUILD_GIF2WEBP=OFF -DWEBP_BUILD_IMG2WEBP=OFF \
  -DWEBP_BUILD_VWEBP=OFF -DWEBP_BUILD_WEBPINFO=OFF -DWEBP_BUILD_LIBWEBPMUX=OFF -DWEBP_BUILD_WEBPMUX=OFF \
  -DWEBP_BUILD_EXTRAS=OFF
# PNG and JPEG through stb_image (Debian's source carries it), WebP through libwebp.
cmake_build sdl2_image "$src/libsdl2-image" -DSDL2IMAGE_VENDORED=OFF -DSDL2IMAGE_SAMPLES=OFF \
  -DSDL2IMAGE_DEPS_SHARED=OFF -DSDL2IMAGE_BACKEND_STB=ON -DSDL2IMAGE_PNG=ON -DSDL2IMAGE_JPG=ON \
  -DSDL2IMAGE_TIF=OFF -DSDL2IMAGE_WEBP=ON -Dwebp_LIBRARY="$prefix/lib/libwebp.a" \
  -Dwebp_INCLUDE_PATH="$prefix/include" -DSDL2IMAGE_AVIF=OFF -DSDL2IMAGE_JXL=OFF -DSDL2IMAGE_BMP=OFF \
  -DSDL2IMAGE_GIF=OFF -DSDL2IMAGE_LBM=OFF -DSDL2IMAGE_PCX=OFF -DSDL2IMAGE_PNM=OFF -DSDL2IMAGE_QOI=OFF \
  -DSDL2IMAGE_SVG=OFF -DSDL2IMAGE_TGA=OFF -DSDL2IMAGE_XCF=OFF -DSDL2IMAGE_XPM=OFF -DSDL2IMAGE_XV=OFF
cmake_build sdl2_ttf "$src/libsdl2-ttf" -DSDL2TTF_VENDORED=OFF -DSDL2TTF_SAMPLES=OFF -DSDL2TTF_HARFBUZZ=OFF
cmake_build sdl2_mixer "$src/libsdl2-mixer" -DSDL2MIXER_VENDORED=OFF -DSDL2MIXER_SAMPLES=OFF \
  -DSDL2MIXER_DEPS_SHARED=OFF -DSDL2MIXER_CMD=OFF -DSDL2MIXER_FLAC=OFF -DSDL2MIXER_MOD=OFF -DSDL2MIXER_MIDI=OFF \
  -DSDL2MIXER_MP3=OFF -DSDL2MIXER_OPUS=OFF -DSDL2MIXER_VORBIS=STB -DSDL2MIXER_WAVE=ON  # stb_vorbis: in its source
cmake_build bullet "$src/bullet" -DBUILD_BULLET2_DEMOS=OFF -DBUILD_EXTRAS=OFF -DBUILD_UNIT_TESTS=OFF \
  -DBUILD_CPU_DEMOS=OFF -DBUILD_OPENGL3_DEMOS=OFF -DBUILD_PYBULLET=OFF -DBUILD_BULLET3=OFF \
  -DINSTALL_LIBS=ON -DUSE_GRAPHICAL_BENCHMARK=OFF -DBUILD_ENET=OFF -DBUILD_CLSOCKET=OFF \
  -DUSE_DOUBLE_PRECISION=OFF -DCMAKE_CXX_FLAGS="$flags $cxx_eh -Wno-everything"

# SQLite: the amalgamation, made from the source tree (needs tcl), compiled as one file.
(
  cd "$src/sqlite3"
  mkdir -p amal && cd amal
  ../configure --disable-tcl >>"$log" 2>&1
  make -j "$jobs" sqlite3.c >>"$log" 2>&1
  emcc $flags -c sqlite3.c -o sqlite3.o -DSQLITE_THREADSAFE=0 -DSQLITE_OMIT_LOAD_EXTENSION \
    -DSQLITE_DEFAULT_FOREIGN_KEYS=0 >>"$log" 2>&1
  emar rcs "$prefix/lib/libsqlite3.a" sqlite3.o
  cp sqlite3.h sqlite3ext.h "$prefix/include/"
)
echo "web deps: built sqlite3" >&2

for p in "${packages[@]}"; do echo "$p ${version[$p]}"; done > "$prefix/versions.txt"
rm -rf "$root/build" "$src"
touch "$prefix/.done"
echo "$prefix"
