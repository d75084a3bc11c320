// The video's file: room kept for the container's end when the file can
// grow no more, streams written in order.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/video/video_file.h"

using platform::VideoFile;

namespace {

std::filesystem::path Scratch(const std::string& name) {
    return std::filesystem::temp_directory_path() / (name + "_" + std::to_string(::getpid()));
}

// A file size limit for the life of the object (ulimit -f), its signal ignored
// so that writes past it fail instead of killing the process.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes) {
        ::getrlimit(RLIMIT_FSIZE, &m_Saved);
        m_Handler = std::signal(SIGXFSZ, SIG_IGN);
        struct rlimit limit = m_Saved;
        limit.rlim_cur = bytes;
        ::setrlimit(RLIMIT_FSIZE, &limit);
    }
    ~FileSizeLimit() {
        ::setrlimit(RLIMIT_FSIZE, &m_Saved);
        std::signal(SIGXFSZ, m_Handler);
    }

private:
    struct rlimit m_Saved {};
    void (*m_Handler)(int) = nullptr;
};

}  // namespace

TEST(VideoFileTest, FullWhileTheHeadroomStillTakesTheEnd) {
    const std::filesystem::path path = Scratch("video_file_full.webm");
    const std::vector<std::uint8_t> chunk(10 << 10, 7);
    std::int64_t writtenWhenFull = -1;
    {
        FileSizeLimit limit(400 << 10);
        VideoFile file;
        std::string error;
        ASSERT_TRUE(file.Open(path, error)) << error;
        file.SetHeadroom(64 << 10);
        while (!file.Full()) {
            ASSERT_TRUE(file.Write(chunk.data(), chunk.size())) << file.Error();
            ASSERT_LT(file.Size(), 400 << 10) << "never full before the limit";
        }
        writtenWhenFull = file.Size();
        // What the headroom promised can still be written: the container's end.
        for (int i = 0; i < 6; ++i)
            ASSERT_TRUE(file.Write(chunk.data(), chunk.size())) << file.Error();
        // Patched sizes at the start.
        ASSERT_EQ(file.Seek(0, SEEK_SET), 0);
        ASSERT_TRUE(file.Write(chunk.data(), 16));
        EXPECT_TRUE(file.Close()) << file.Error();
    }
    EXPECT_GE(writtenWhenFull, 400 * 1024 - 3 * 64 * 1024);
    EXPECT_EQ(static_cast<std::int64_t>(std::filesystem::file_size(path)), writtenWhenFull + 6 * 10240);
    // Nothing reserved is kept past the end.
    struct stat info {};
    ASSERT_EQ(::stat(path.c_str(), &info), 0);
    EXPECT_LE(info.st_blocks * 512, static_cast<long>(std::filesystem::file_size(path)) + 8192);
    std::filesystem::remove(path);
}

TEST(VideoFileTest, APipeIsAStreamWrittenInOrder) {
    int fds[2];
    ASSERT_EQ(::pipe(fds), 0);
    const std::string path = "/proc/self/fd/" + std::to_string(fds[1]);
    VideoFile file;
    std::string error;
    ASSERT_TRUE(file.Open(path, error)) << error;
    EXPECT_TRUE(file.IsStream());
    const std::uint8_t bytes[] = {1, 2, 3, 4};
    EXPECT_TRUE(file.Write(bytes, sizeof bytes));
    EXPECT_EQ(file.Seek(0, SEEK_SET), -1) << "a stream is never sought";
    EXPECT_FALSE(file.Full());
    EXPECT_TRUE(file.Close());
    ::close(fds[1]);
    std::uint8_t back[8] = {};
    EXPECT_EQ(::read(fds[0], back, sizeof back), 4);
    EXPECT_EQ(back[3], 4);
    // A reader gone: the next write fails and says why.
    VideoFile broken;
    int again[2];
    ASSERT_EQ(::pipe(again), 0);
    std::signal(SIGPIPE, SIG_IGN);
    ASSERT_TRUE(broken.Open("/proc/self/fd/" + std::to_string(again[1]), error)) << error;
    ::close(again[0]);
    EXPECT_FALSE(broken.Write(bytes, sizeof bytes));
    EXPECT_NE(broken.Error().find("pipe"), std::string::npos) << broken.Error();
    broken.Close();
    ::close(again[1]);
    ::close(fds[0]);
}
