/*
 * Gives tests a temporary folder and reads back what a run left there. Missing files do not throw:
 * text and JSON lines come back empty, and images 0 by 0, so callers check sizes before contents.
 */
#include "xr_test_files.h"

#include <gtest/gtest.h>
#include <stb_image.h>
#include <stdlib.h>

#include <fstream>
#include <iterator>
#include <set>
#include <stdexcept>

namespace xr_runtime::test {

ScratchFolder::ScratchFolder() {
    std::string pattern = (std::filesystem::temp_directory_path() / "es-xr-XXXXXX").string();
    // mkdtemp replaces the six X's in place, so `pattern` holds the real name afterwards.
    if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
    m_Path = pattern;
}

ScratchFolder::~ScratchFolder() {
    std::error_code ec;
    // The error_code form keeps a failed removal from throwing out of the destructor.
    std::filesystem::remove_all(m_Path, ec);
}

void WriteText(const std::filesystem::path& file, const std::string& text) {
    std::filesystem::create_directories(file.parent_path());
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out << text;
}

std::string ReadText(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

std::vector<nlohmann::json> ReadJsonLines(const std::filesystem::path& file) {
    std::vector<nlohmann::json> lines;
    std::ifstream in(file);
    std::string line;
    while (std::getline(in, line)) {
        // Parsing without exceptions gives a discarded value for bad or blank lines. It is still
        // stored, so indices match line numbers.
        nlohmann::json value = nlohmann::json::parse(line, nullptr, false);
        EXPECT_FALSE(value.is_discarded()) << file << ": not JSON: " << line;
        lines.push_back(std::move(value));
    }
    return lines;
}

uint32_t Image::Pixel(int x, int y) const {
    // Three bytes a pixel, without a bounds check: at width 32, (31,23) starts at (23 * 32 + 31) *
    // 3 = 2301.
    const size_t at = (static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)) * 3;
    return (uint32_t{rgb[at]} << 16) | (uint32_t{rgb[at + 1]} << 8) | rgb[at + 2];
}

size_t Image::DistinctColours() const {
    std::set<uint32_t> colours;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            colours.insert(Pixel(x, y));
    return colours.size();
}

Image LoadPng(const std::filesystem::path& file) {
    Image image;
    int channels = 0;
    // The final 3 forces RGB whatever the file holds, as Pixel's arithmetic requires.
    stbi_uc* pixels = stbi_load(file.c_str(), &image.width, &image.height, &channels, 3);
    if (pixels == nullptr) return Image{};
    image.rgb.assign(pixels,
                     pixels + static_cast<size_t>(image.width) * static_cast<size_t>(image.height) * 3);
    stbi_image_free(pixels);
    return image;
}

}  // namespace xr_runtime::test
