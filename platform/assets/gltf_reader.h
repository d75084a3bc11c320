// Reads a binary glTF 2.0 file (.glb) into a Model, with tinygltf for the
// container and its JSON and libpng for the pictures.
//
// Everything the model needs must be inside the file: buffers and pictures
// that point at other files are refused (a model is one file a modder can
// swap). Pictures are PNG. Only triangle meshes are read. Anything else that
// is wrong (a bad header, an accessor that runs past its buffer, a joint or
// material that does not exist, a clip key out of order) throws a DataError
// whose message names the file and the entry.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/assets/model.h"

namespace platform {

class GltfReader {
public:
    // `name` is how errors call the file (the path the scene named).
    static Model Read(const std::filesystem::path& file, const std::string& name);
    static Model ReadBytes(const std::vector<std::uint8_t>& bytes, const std::string& name);
};

}  // namespace platform
