// tinygltf's implementation for the browser build, which has no copy of
// Debian's libtinygltf: compiled from the same header, with stb's image
// reader and writer (libstb-dev) as tinygltf's defaults. The game decodes a
// model's pictures itself (libpng, see gltf_reader.cpp); the defaults are
// only linked in.
#define TINYGLTF_IMPLEMENTATION
#define STB_IMAGE_IMPLEMENTATION
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <tiny_gltf.h>
