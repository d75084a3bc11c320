// Files of the runtime's tests: a scratch folder, text, the JSON-lines records
// and the eye images the runtime writes.
#pragma once

#include <nlohmann/json.hpp>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace xr_runtime::test {

// A fresh folder under the system's temporary folder, removed afterwards.
class ScratchFolder {
public:
    ScratchFolder();
    ~ScratchFolder();
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;

    const std::filesystem::path& Path() const { return m_Path; }

private:
    std::filesystem::path m_Path;
};

void WriteText(const std::filesystem::path& file, const std::string& text);
std::string ReadText(const std::filesystem::path& file);
// One JSON value a line; a line that is not JSON fails the test.
std::vector<nlohmann::json> ReadJsonLines(const std::filesystem::path& file);

struct Image {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> rgb;  // top row first

    bool Empty() const { return width == 0 || height == 0; }
    uint32_t Pixel(int x, int y) const;  // 0xRRGGBB
    size_t DistinctColours() const;
};
// The PNG at `file`, or an empty image when it cannot be read.
Image LoadPng(const std::filesystem::path& file);

}  // namespace xr_runtime::test
