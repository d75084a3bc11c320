# Shared by scripts/web and scripts/test: the browser build into build-web/.

# emscripten 3.1.6 runs its JavaScript tools on node, with the modules Debian
# keeps for it (acorn and the like) in Debian's folders; the machine's own
# node does not look there.
export NODE_PATH="/usr/share/nodejs:/usr/lib/nodejs${NODE_PATH:+:$NODE_PATH}"

# The libraries the web front end needs that emscripten's system lacks,
# as Debian source packages.
ES_WEB_SOURCES=(zlib libpng1.6 freetype)

# apt-get source needs a deb-src line for the release this machine runs.
es_web_deb_src() {
  if apt-get source --print-uris -qq zlib >/dev/null 2>&1; then
    return 0
  fi
  if [ "$(id -u)" -ne 0 ]; then
    echo "apt-get source needs the Debian source lists: add a deb-src line (or Types: deb-src) for your" >&2
    echo "release to /etc/apt/sources.list.d/ and run 'sudo apt-get update'" >&2
    exit 1
  fi
  local list=/etc/apt/sources.list.d/elevator-siege-src.sources
  local codename
  codename=$(. /etc/os-release && echo "${VERSION_CODENAME:-bookworm}")
  echo "Adding the Debian source lists ($list)"
  cat >"$list" <<EOF
Types: deb-src
URIs: http://deb.debian.org/debian
Suites: $codename $codename-updates
Components: main
Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg
EOF
  apt-get update -qq
}

# es_web_deps DIR: FreeType, libpng and zlib for WebAssembly in DIR/prefix.
es_web_deps() {
  local deps=$1 prefix=$1/prefix
  [ -f "$prefix/.built" ] && return 0
  es_web_deb_src
  mkdir -p "$deps/src"
  local package
  for package in "${ES_WEB_SOURCES[@]}"; do
    if ! compgen -G "$deps/src/$package-[0-9]*/" >/dev/null && ! compgen -G "$deps/src/${package%1.6}-[0-9]*/" >/dev/null; then
      (cd "$deps/src" && apt-get source -qq "$package" 2>&1 | grep -v "unsandboxed as root" || true)
    fi
  done
  local zlib libpng freetype
  zlib=$(compgen -G "$deps/src/zlib-[0-9]*" | head -1)
  libpng=$(compgen -G "$deps/src/libpng1.6-[0-9]*" | head -1)
  freetype=$(compgen -G "$deps/src/freetype-[0-9]*" | head -1)
  if [ -z "$zlib" ] || [ -z "$libpng" ] || [ -z "$freetype" ]; then
    echo "scripts/web: apt-get source did not unpack ${ES_WEB_SOURCES[*]} into $deps/src" >&2
    exit 1
  fi
  local common=(-G Ninja -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$PWD/$prefix"
    -DCMAKE_C_FLAGS=-O2 -DBUILD_SHARED_LIBS=OFF)
  echo "Building zlib, libpng and FreeType for WebAssembly from Debian's sources"
  # zlib's own CMake build wants files the Debian source leaves out; its
  # sources compile as they are.
  mkdir -p "$deps/build/zlib" "$prefix/lib" "$prefix/include"
  cp "$zlib/zconf.h.in" "$deps/build/zlib/zconf.h"
  (cd "$deps/build/zlib" && printf '%s\n' "$OLDPWD/$zlib"/*.c |
    xargs -P "$(es_jobs)" -n 4 emcc -O2 -DHAVE_UNISTD_H -DHAVE_STDARG_H -I. -I"$OLDPWD/$zlib" -c && emar rcs libz.a ./*.o)
  cp "$deps/build/zlib/libz.a" "$prefix/lib/libz.a"
  cp "$zlib/zlib.h" "$deps/build/zlib/zconf.h" "$prefix/include/"
  emcmake cmake -S "$libpng" -B "$deps/build/libpng" "${common[@]}" -DPNG_SHARED=OFF -DPNG_TESTS=OFF \
    -DPNG_EXECUTABLES=OFF -DPNG_HARDWARE_OPTIMIZATIONS=OFF -DZLIB_LIBRARY="$PWD/$prefix/lib/libz.a" \
    -DZLIB_INCLUDE_DIR="$PWD/$prefix/include" -DSKIP_INSTALL_EXECUTABLES=ON -DSKIP_INSTALL_PROGRAMS=ON \
    -DSKIP_INSTALL_FILES=ON >/dev/null
  cmake --build "$deps/build/libpng" -j "$(es_jobs)" >/dev/null
  cmake --install "$deps/build/libpng" >/dev/null
  # FreeType's gzip module uses the zlib above (its own copy would clash).
  emcmake cmake -S "$freetype" -B "$deps/build/freetype" "${common[@]}" -DFT_REQUIRE_ZLIB=ON \
    -DZLIB_LIBRARY="$PWD/$prefix/lib/libz.a" -DZLIB_INCLUDE_DIR="$PWD/$prefix/include" -DFT_DISABLE_BZIP2=ON -DFT_DISABLE_PNG=ON -DFT_DISABLE_HARFBUZZ=ON -DFT_DISABLE_BROTLI=ON >/dev/null
  cmake --build "$deps/build/freetype" -j "$(es_jobs)" >/dev/null
  cmake --install "$deps/build/freetype" >/dev/null
  touch "$prefix/.built"
}

# es_web_fonts DIR: the page's fonts in DIR/fonts.
es_web_fonts() {
  local fonts=$1/fonts
  mkdir -p "$fonts"
  cp /usr/share/fonts/truetype/dejavu/DejaVuSans.ttf /usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf "$fonts/"
  local glyphs=$1/glyphs.txt
  /usr/bin/python3 scripts/lib/font_glyphs.py . "$glyphs.new" >/dev/null
  if [ ! -f "$fonts/NotoSansCJKjp-Game.otf" ] || ! cmp -s "$glyphs.new" "$glyphs"; then
    # Face 0 of the collection is Noto Sans CJK JP. Its outlines and
    # horizontal metrics are all the game draws with.
    /usr/bin/python3 -m fontTools.subset /usr/share/fonts/opentype/noto/NotoSansCJK-Regular.ttc \
      --font-number=0 --text-file="$glyphs.new" --layout-features='kern,palt' --no-hinting \
      --name-IDs='*' --name-languages='*' --output-file="$fonts/NotoSansCJKjp-Game.otf"
    mv "$glyphs.new" "$glyphs"
  else
    rm -f "$glyphs.new"
  fi
}

# es_web_build DIR: the page in DIR.
es_web_build() {
  local out=$1
  mkdir -p "$out"
  es_web_deps "$out/deps"
  es_web_fonts "$out/data"
  emcmake cmake -S . -B "$out/game" -G Ninja -DCMAKE_BUILD_TYPE=Release -DES_WERROR=ON \
    -DES_WEB_DEPS="$PWD/$out/deps/prefix" -DES_WEB_DATA="$PWD/$out/data" -DES_WEB_PAGE="$PWD/$out" >/dev/null
  cmake --build "$out/game" -j "$(es_jobs)"
}
