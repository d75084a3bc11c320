// Shared helpers of the data tests: a scratch folder and a log capture.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/core/log.h"

namespace platform::test {

// A fresh folder under the system's temporary folder, removed afterwards.
class ScratchFolder {
public:
    ScratchFolder() {
        std::string pattern = (std::filesystem::temp_directory_path() / "es-data-XXXXXX").string();
        if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
        m_Path = pattern;
    }
    ~ScratchFolder() {
        std::error_code ec;
        std::filesystem::remove_all(m_Path, ec);
    }
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;

    const std::filesystem::path& Path() const { return m_Path; }

private:
    std::filesystem::path m_Path;
};

inline void WriteText(const std::filesystem::path& file, const std::string& text) {
    std::filesystem::create_directories(file.parent_path());
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out << text;
}

inline std::string ReadText(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// Collects warnings and errors while alive and keeps them off standard error.
class LogCapture : public LogSink {
public:
    LogCapture() {
        Log::SetEchoToStderr(false);
        Log::AddSink(this);
    }
    ~LogCapture() override {
        Log::RemoveSink(this);
        Log::SetEchoToStderr(true);
    }
    void OnLog(LogLevel level, std::string_view text) override {
        if (level != LogLevel::Info) lines.emplace_back(text);
    }
    // The one line that contains every one of `parts`, or "" when none does.
    std::string Find(std::initializer_list<std::string> parts) const {
        for (const std::string& line : lines) {
            bool all = true;
            for (const std::string& part : parts)
                all = all && line.find(part) != std::string::npos;
            if (all) return line;
        }
        return {};
    }

    std::vector<std::string> lines;
};

}  // namespace platform::test
