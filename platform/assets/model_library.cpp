/*
 * Keeps one process-wide map from path text to shared model. Get fills it on a miss, Find only
 * looks, and Clear empties it while handles held elsewhere keep their models alive.
 */
#include "platform/assets/model_library.h"

#include <fmt/format.h>

#include <map>
#include <string>

#include "platform/assets/gltf_reader.h"
#include "platform/data/data_error.h"
#include "platform/data/text_resources.h"

namespace platform {
namespace {

std::map<std::string, ModelPtr, std::less<>>& Cache() {
    static std::map<std::string, ModelPtr, std::less<>> cache;
    return cache;
}

}  // namespace

ModelPtr ModelLibrary::Get(std::string_view path) {
    auto& cache = Cache();
    if (auto it = cache.find(path); it != cache.end()) return it->second;
    const std::filesystem::path relative(path);
    // Any ".." part is refused, even one that would stay inside the folder, such as "a/../b.glb".
    bool leaves = relative.empty() || relative.is_absolute();
    for (const auto& part : relative)
        if (part == "..") leaves = true;
    const std::string name = (std::filesystem::path("assets") / relative).generic_string();
    if (leaves) throw DataError(fmt::format("{}: a model must lie inside the assets folder", name));
    auto model = std::make_shared<const Model>(GltfReader::Read(TextResources::Root() / relative, name));
    // Reached only after a successful read: a file that throws leaves no entry, so the next Get
    // tries again.
    cache.emplace(std::string(path), model);
    return model;
}

ModelPtr ModelLibrary::Find(std::string_view path) {
    auto& cache = Cache();
    const auto it = cache.find(path);
    return it == cache.end() ? nullptr : it->second;
}

void ModelLibrary::Clear() {
    Cache().clear();
}

}  // namespace platform
