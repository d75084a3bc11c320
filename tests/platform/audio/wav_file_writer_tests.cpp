// The mix written to a WAV file: a header that readers take (float format,
// the sizes filled in on close, or "to the end" on a stream) and the samples
// exactly as rendered, through the output's fan-out beside another sink.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "platform/audio/audio_clip.h"
#include "platform/audio/audio_output.h"
#include "platform/audio/audio_source.h"
#include "platform/audio/limiter.h"
#include "platform/audio/wav_file_writer.h"
#include "platform/core/engine.h"
#include "platform/core/scene.h"
#include "platform/core/scene_object.h"

using namespace platform;

namespace {

std::filesystem::path Scratch(const std::string& name) {
    return std::filesystem::temp_directory_path() / (name + "_" + std::to_string(::getpid()));
}

std::vector<unsigned char> ReadAll(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::uint32_t U32(const std::vector<unsigned char>& b, std::size_t at) {
    return b[at] | b[at + 1] << 8 | b[at + 2] << 16 | static_cast<std::uint32_t>(b[at + 3]) << 24;
}
std::uint16_t U16(const std::vector<unsigned char>& b, std::size_t at) {
    return static_cast<std::uint16_t>(b[at] | b[at + 1] << 8);
}
std::string Tag(const std::vector<unsigned char>& b, std::size_t at) {
    return std::string(reinterpret_cast<const char*>(&b[at]), 4);
}

// The header's fields, checked against a float stereo file of `dataBytes`.
void ExpectHeader(const std::vector<unsigned char>& b, std::uint32_t dataBytes) {
    ASSERT_GE(b.size(), WavFileWriter::c_HeaderBytes);
    EXPECT_EQ(Tag(b, 0), "RIFF");
    EXPECT_EQ(U32(b, 4), WavFileWriter::c_HeaderBytes - 8 + dataBytes);
    EXPECT_EQ(Tag(b, 8), "WAVE");
    EXPECT_EQ(Tag(b, 12), "fmt ");
    EXPECT_EQ(U32(b, 16), 18u);
    EXPECT_EQ(U16(b, 20), 3u) << "IEEE float";
    EXPECT_EQ(U16(b, 22), 2u);
    EXPECT_EQ(U32(b, 24), 48000u);
    EXPECT_EQ(U32(b, 28), 48000u * 8);
    EXPECT_EQ(U16(b, 32), 8u);
    EXPECT_EQ(U16(b, 34), 32u);
    EXPECT_EQ(Tag(b, 38), "fact");
    EXPECT_EQ(U32(b, 46), dataBytes / 8);
    EXPECT_EQ(Tag(b, 50), "data");
    EXPECT_EQ(U32(b, 54), dataBytes);
}

std::vector<float> SamplesOf(const std::vector<unsigned char>& b) {
    std::vector<float> samples((b.size() - WavFileWriter::c_HeaderBytes) / sizeof(float));
    std::memcpy(samples.data(), b.data() + WavFileWriter::c_HeaderBytes, samples.size() * sizeof(float));
    return samples;
}

struct Collect : AudioOutput::Sink {
    std::vector<float> samples;
    void Write(std::span<const float> stereo) override {
        samples.insert(samples.end(), stereo.begin(), stereo.end());
    }
};

TEST(WavFileWriterTest, TheFileHoldsWhatTheOtherSinkHeardWithTheSizesFilledIn) {
    // A ramp clip played through the output: the file and a second sink get
    // the same samples, and the header tells their number.
    Engine engine;
    engine.RegisterScene("s", [](Scene& scene) {
        std::vector<float> ramp(4000);
        for (std::size_t i = 0; i < ramp.size(); ++i)
            ramp[i] = static_cast<float>(i % 200) / 200.0f - 0.5f;
        auto& source = scene.CreateObject("Speaker").AddComponent<AudioSource>();
        source.SetClip(AudioClip::Create("ramp", 48000, std::move(ramp)));
        source.SetLoop(true);
        source.SetPlayOnStart(true);
    });
    engine.StartScene("s");

    const std::filesystem::path path = Scratch("mix.wav");
    WavFileWriter writer;
    std::string error;
    ASSERT_TRUE(writer.Open(path.string(), 48000, error)) << error;
    Collect other;
    AudioOutput output;
    output.AddSink(other);
    output.AddSink(writer);
    output.AddSink(writer);  // once is enough
    for (int frame = 0; frame < 7; ++frame)
        output.RenderSeconds(1.0 / 60.0);
    output.RemoveSink(other);
    output.RenderSeconds(0.01);  // the file alone
    ASSERT_TRUE(writer.Close()) << writer.Error();

    const std::vector<unsigned char> bytes = ReadAll(path);
    const std::uint32_t frames = 7 * 800 + 480;
    ExpectHeader(bytes, frames * 8);
    ASSERT_EQ(bytes.size(), WavFileWriter::c_HeaderBytes + frames * 8);
    const std::vector<float> samples = SamplesOf(bytes);
    ASSERT_EQ(other.samples.size(), 2u * 7 * 800);
    EXPECT_TRUE(std::equal(other.samples.begin(), other.samples.end(), samples.begin()));
    // The ramp, unchanged but for the master limiter's look-ahead.
    EXPECT_FLOAT_EQ(samples[2 * (201 + Limiter::c_LookAheadFrames)], 1.0f / 200.0f - 0.5f);
    EXPECT_EQ(writer.FramesWritten(), frames);
    std::filesystem::remove(path);
}

TEST(WavFileWriterTest, AStreamGetsAnOpenEndedHeaderAndAReaderThatLeavesIsAFailure) {
    std::signal(SIGPIPE, SIG_IGN);  // as the game does: a write to a closed pipe fails
    const std::filesystem::path fifo = Scratch("mix.fifo");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    std::vector<unsigned char> received;
    std::thread reader([&] {
        std::ifstream in(fifo, std::ios::binary);
        received.resize(WavFileWriter::c_HeaderBytes + 8 * 100);
        in.read(reinterpret_cast<char*>(received.data()), static_cast<std::streamsize>(received.size()));
        received.resize(static_cast<std::size_t>(in.gcount()));
    });
    WavFileWriter writer;
    std::string error;
    ASSERT_TRUE(writer.Open(fifo.string(), 48000, error)) << error;
    const std::vector<float> block(2 * 100, 0.25f);
    writer.Write(block);
    // The reader takes the header and the first 100 frames, then goes away;
    // the writes after that fail.
    const std::vector<float> more(2 * 48000, 0.5f);
    for (int i = 0; i < 8 && !writer.Failed(); ++i)
        writer.Write(more);
    reader.join();
    EXPECT_TRUE(writer.Failed());
    EXPECT_NE(writer.Error().find(fifo.string()), std::string::npos) << writer.Error();
    EXPECT_FALSE(writer.Close());

    ASSERT_EQ(received.size(), WavFileWriter::c_HeaderBytes + 8u * 100);
    const std::uint32_t openEnded = (0xFFFFFFFFu - (WavFileWriter::c_HeaderBytes - 8)) / 8 * 8;
    ExpectHeader(received, openEnded);
    EXPECT_EQ(SamplesOf(received), block);
    std::filesystem::remove(fifo);
}

TEST(WavFileWriterTest, AFileThatCannotBeMadeOrWrittenNamesItself) {
    WavFileWriter writer;
    std::string error;
    const std::string path = (Scratch("no_such_folder") / "mix.wav").string();
    EXPECT_FALSE(writer.Open(path, 48000, error));
    EXPECT_NE(error.find(path), std::string::npos) << error;
    EXPECT_FALSE(writer.IsOpen());
    // A full disk takes the file but none of its bytes: the sound fails as it
    // goes out (a clean end of the run that says so), naming the file.
    if (::access("/dev/full", W_OK) == 0) {
        ASSERT_TRUE(writer.Open("/dev/full", 48000, error)) << error;
        const std::vector<float> second(2 * 48000, 0.25f);
        writer.Write(second);
        EXPECT_FALSE(writer.Close()) << "a second of sound was written to a full disk";
        EXPECT_NE(writer.Error().find("/dev/full"), std::string::npos) << writer.Error();
    }
}

}  // namespace
