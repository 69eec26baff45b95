#!/usr/bin/env bash
# Cross-builds the static libraries the Windows build links and Debian's JUCE does not bundle
# (FFTW single and double precision, libpng, libjpeg-turbo, Ogg, Vorbis, FLAC), from Debian's
# own source packages, into a prefix kept outside the build tree so later builds reuse it. zlib
# comes ready-made from libz-mingw-w64-dev. Prints the prefix on its last line.
# Usage: scripts/windows/build-deps.sh  (ORVEX_WINDOWS_DEPS_ROOT overrides ~/.cache/orvex-plate)
set -euo pipefail
toolchain="$(cd "$(dirname "${BASH_SOURCE[0]}")/../../cmake/toolchains" && pwd)/mingw-w64-x86_64.cmake"
host=x86_64-w64-mingw32
sources=(fftw3 libpng1.6 libjpeg-turbo libogg libvorbis flac)

# The prefix is named after what went into it: the compiler's version, each source package's,
# and this script's own revision (raise it whenever the way the libraries are built changes:
# everything is built again).
revision=1
# A prefix is complete when it holds every library below; raise this when one is added, and an
# existing prefix gains it beside the others, which are kept.
contents=2
key="gcc$(dpkg-query -W -f='${Version}' gcc-mingw-w64-x86-64-posix | cut -d+ -f1)"
for src in "${sources[@]}"; do
    version=$(apt-cache showsrc "$src" | sed -n 's/^Version: \(.*\)/\1/p' | sort -V | tail -1)
    key+="-${src}_${version#*:}"
done
root="${ORVEX_WINDOWS_DEPS_ROOT:-$HOME/.cache/orvex-plate}"
prefix="$root/mingw-$(echo "$key-r$revision" | sha1sum | cut -c1-12)"
stamp="$key-r$revision-c$contents"
if [ "$(cat "$prefix/.complete" 2>/dev/null)" = "$stamp" ]; then
    echo "windows deps: reusing $prefix ($(cat "$prefix/.complete"))" >&2
    echo "$prefix"
    exit 0
fi

# Each library is marked done in the prefix, so an interrupted run goes on where it stopped.
work="$prefix.work"
rm -rf "$work"
mkdir -p "$prefix" "$work"
jobs=$(nproc)
cd "$work"
echo "windows deps: building into $prefix ($key)" >&2

cross_env=(CC="$host-gcc-posix" CXX="$host-g++-posix" AR="$host-ar" RANLIB="$host-ranlib"
           CPPFLAGS="-I$prefix/include" LDFLAGS="-L$prefix/lib" PKG_CONFIG_LIBDIR="$prefix/lib/pkgconfig:/usr/$host/lib/pkgconfig")
fetch() {  # library: a source package, or package@variant for a second build of one; prints
           # a fresh folder of its source, or nothing when it is built already
    [ -f "$prefix/.built-$1" ] && return 0
    local package="${1%@*}"
    mkdir -p "$work/$1"
    (cd "$work/$1" && apt-get source -qq "$package" > /dev/null 2>&1)
    ls -d "$work/$1/$package"-*/ | head -1
}
done_with() { touch "$prefix/.built-$1"; }
autotools() {  # library (as fetch), configure options...
    local dir; dir=$(fetch "$1"); shift
    [ -n "$dir" ] || return 0
    (cd "$dir" && env "${cross_env[@]}" ./configure --host=$host --prefix="$prefix" \
        --disable-shared --enable-static "$@" > configure.log \
        && make -j"$jobs" > make.log && make install > install.log) >&2
}
cmake_build() {  # library (as fetch), CMake options...
    local dir; dir=$(fetch "$1"); shift
    [ -n "$dir" ] || return 0
    cmake -S "$dir" -B "$dir/build-win" -G Ninja -DCMAKE_BUILD_TYPE=Release -DCMAKE_TOOLCHAIN_FILE="$toolchain" \
        -DCMAKE_INSTALL_PREFIX="$prefix" -DCMAKE_PREFIX_PATH="$prefix" -DBUILD_SHARED_LIBS=OFF "$@" > /dev/null
    cmake --build "$dir/build-win" --parallel "$jobs" > /dev/null
    cmake --install "$dir/build-win" > /dev/null
}

# Only the libraries: no tools, tests or documents.
autotools fftw3 --enable-float --enable-sse2 --enable-avx --enable-avx2 --disable-fortran --with-our-malloc
done_with fftw3
# Double precision, for the plate model the plug-in renders its responses with.
autotools fftw3@double --enable-sse2 --enable-avx --enable-avx2 --disable-fortran --with-our-malloc
done_with fftw3@double
autotools libpng1.6
done_with libpng1.6
cmake_build libjpeg-turbo -DENABLE_SHARED=OFF -DWITH_SIMD=OFF -DWITH_TURBOJPEG=OFF
if [ ! -f "$prefix/.built-libjpeg-turbo" ]; then
    # JUCE includes jpeglib.h with JPEG_INTERNALS inside a namespace of its own, which needs
    # the internal header and a `boolean` declared there even when <windows.h> has one.
    cp "$(ls -d "$work"/libjpeg-turbo/libjpeg-turbo-*/ | head -1)jpegint.h" "$prefix/include/"
    sed -i 's|^#ifndef __RPCNDR_H__ .*|#if 1|' "$prefix/include/jconfig.h"
    grep -q '^#if 1' "$prefix/include/jconfig.h"
fi
done_with libjpeg-turbo
autotools libogg
done_with libogg
autotools libvorbis --disable-docs --disable-examples
done_with libvorbis
cmake_build flac -DBUILD_PROGRAMS=OFF -DBUILD_EXAMPLES=OFF -DBUILD_TESTING=OFF \
    -DBUILD_DOCS=OFF -DINSTALL_MANPAGES=OFF -DWITH_OGG=OFF -DBUILD_CXXLIBS=OFF
done_with flac

rm -rf "$work"
echo "$stamp" > "$prefix/.complete"
echo "$prefix"
