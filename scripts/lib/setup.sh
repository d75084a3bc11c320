# Shared by scripts/play and scripts/test: install what the build needs and
# configure and build into build/.

ES_PACKAGES=(
  cmake ninja-build g++ clang
  nlohmann-json3-dev libglm-dev libfmt-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  # Drawing: GL 3.3 core through libepoxy on Mesa (EGL off screen, GLX on
  # Xvfb), text through FreeType and fontconfig with the DejaVu and IPA Gothic
  # fonts, PNG files through libpng.
  pkg-config libepoxy-dev libegl-dev libgl-dev libegl1 libegl-mesa0 libglx-mesa0 libgl1-mesa-dri
  libfreetype-dev libfontconfig-dev fonts-dejavu-core fonts-ipafont-gothic libpng-dev
  # Models: binary glTF files read with tinygltf (their pictures with libpng).
  libtinygltf-dev
  # OpenXR for the headset front end (the loader and headers); for its tests
  # Khronos' validation layer and hello_xr, the X headers for the GLX binding,
  # stb for the test runtime's eye images, Xvfb for tests that need a display.
  libopenxr-dev libopenxr-loader1 openxr-layer-corevalidation libopenxr-utils
  libx11-dev libxxf86vm-dev libstb-dev xvfb
  # The window, input devices and the sound device.
  libsdl2-dev
  # The instruction-count budget check of the battle frame (callgrind).
  valgrind
  # --video: FFmpeg's libraries with VP9 (libvpx), H.264 (libx264) and Opus
  # encoders built in.
  libavformat-dev libavcodec-dev libswscale-dev libswresample-dev libavutil-dev
)

# Only the tests need these (scripts/test asks for them, scripts/play does not).
ES_TEST_PACKAGES=(
  # GNU time: the scenario checks measure a run's peak resident size.
  time
  # The video checks: ffprobe and ffmpeg read back what --video wrote, and a
  # headless Chromium plays it.
  ffmpeg chromium
  # The mix's loudness and true peak as EBU R 128 measures them (tests/game/sound).
  libebur128-dev
  # The model files' contract check (tools/art/check_models.py).
  python3
)

# The browser build (scripts/web) needs these too: emscripten and what it runs
# on, dpkg-dev to unpack the Debian sources of FreeType, libpng and zlib for
# WebAssembly, and the page's fonts with the tool that cuts the Japanese one
# down. The browser tests drive Debian's chromium.
ES_WEB_PACKAGES=(
  emscripten nodejs dpkg-dev
  fonts-dejavu-core fonts-noto-cjk python3-fonttools
)
ES_WEB_TEST_PACKAGES=(
  chromium
)

# scripts/art builds the models with these (nothing else needs them).
ES_ART_PACKAGES=(
  blender python3
)

# es_missing_packages [--tests] [--web] [--web-tests] | --art
es_missing_packages() {
  local missing=() wanted=("${ES_PACKAGES[@]}") arg
  for arg in "$@"; do
    case "$arg" in
      --tests) wanted+=("${ES_TEST_PACKAGES[@]}") ;;
      --web) wanted+=("${ES_WEB_PACKAGES[@]}") ;;
      --web-tests) wanted+=("${ES_WEB_PACKAGES[@]}" "${ES_WEB_TEST_PACKAGES[@]}") ;;
      --art) wanted=("${ES_ART_PACKAGES[@]}") ;;
    esac
  done
  for p in "${wanted[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
      missing+=("$p")
    fi
  done
  echo "${missing[@]:-}"
}

# es_ensure_packages [--tests] [--web] [--web-tests] | --art
es_ensure_packages() {
  local missing
  missing=$(es_missing_packages "$@")
  [ -z "$missing" ] && return 0
  if [ "$(id -u)" -eq 0 ]; then
    echo "Installing: $missing"
    apt-get update -qq
    # shellcheck disable=SC2086
    DEBIAN_FRONTEND=noninteractive apt-get install -y -qq $missing
  else
    echo "These Debian packages are missing. Install them with:" >&2
    echo "  sudo apt-get install -y $missing" >&2
    exit 1
  fi
}

# Parallel jobs for builds and test runs: ES_JOBS when set (a machine shared
# with other work), else every core.
es_jobs() {
  echo "${ES_JOBS:-$(nproc 2>/dev/null || echo 2)}"
}

# es_build DIR [cmake args...]
es_build() {
  local dir=$1
  shift
  cmake -S . -B "$dir" -G Ninja -DES_WERROR=ON "$@" >/dev/null
  cmake --build "$dir" -j "$(es_jobs)"
}
