// The writer end to end: pictures, repeats, gaps and sound handed over on
// the game's side come out of FFmpeg's demuxer and decoders as a player
// would see them; a full file ends finished; a real-time writer drops
// instead of waiting.
#include <gtest/gtest.h>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libswresample/swresample.h>
}

#include <sys/resource.h>
#include <unistd.h>

#include <cmath>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <numbers>
#include <random>
#include <string>
#include <vector>

#include "platform/video/video_writer.h"

using namespace platform;

namespace {

std::filesystem::path Scratch(const std::string& name) {
    return std::filesystem::temp_directory_path() / (std::to_string(::getpid()) + "_" + name);
}

// What a player reads back from a video file.
struct Decoded {
    std::string videoCodec, soundCodec;
    int width = 0, height = 0;
    AVRational rate{0, 1};
    double duration = 0;
    // The mean luma of each picture, in order.
    std::vector<double> luma;
    // The sound, left channel.
    std::vector<float> left;
};

void DecodeStream(AVFormatContext* format, int index, Decoded& out) {
    AVStream* stream = format->streams[index];
    const AVCodec* codec = avcodec_find_decoder(stream->codecpar->codec_id);
    AVCodecContext* context = avcodec_alloc_context3(codec);
    avcodec_parameters_to_context(context, stream->codecpar);
    avcodec_open2(context, codec, nullptr);
    AVPacket* packet = av_packet_alloc();
    AVFrame* frame = av_frame_alloc();
    auto take = [&] {
        while (avcodec_receive_frame(context, frame) >= 0) {
            if (context->codec_type == AVMEDIA_TYPE_VIDEO) {
                double sum = 0;
                for (int y = 0; y < frame->height; ++y)
                    for (int x = 0; x < frame->width; ++x)
                        sum += frame->data[0][y * frame->linesize[0] + x];
                out.luma.push_back(sum / (frame->width * frame->height));
            } else {
                // Planar or interleaved float: the left channel either way.
                const bool planar = av_sample_fmt_is_planar(static_cast<AVSampleFormat>(frame->format));
                const auto* samples = reinterpret_cast<const float*>(frame->data[0]);
                for (int i = 0; i < frame->nb_samples; ++i)
                    out.left.push_back(samples[planar ? i : 2 * i]);
            }
        }
    };
    av_seek_frame(format, -1, 0, AVSEEK_FLAG_BACKWARD);
    while (av_read_frame(format, packet) >= 0) {
        if (packet->stream_index == index) {
            avcodec_send_packet(context, packet);
            take();
        }
        av_packet_unref(packet);
    }
    avcodec_send_packet(context, nullptr);
    take();
    av_frame_free(&frame);
    av_packet_free(&packet);
    avcodec_free_context(&context);
}

Decoded Decode(const std::filesystem::path& path) {
    Decoded out;
    AVFormatContext* format = nullptr;
    if (avformat_open_input(&format, path.c_str(), nullptr, nullptr) < 0) {
        ADD_FAILURE() << "cannot open " << path;
        return out;
    }
    avformat_find_stream_info(format, nullptr);
    out.duration = format->duration > 0 ? static_cast<double>(format->duration) / AV_TIME_BASE : 0;
    for (unsigned i = 0; i < format->nb_streams; ++i) {
        const AVCodecParameters* p = format->streams[i]->codecpar;
        if (p->codec_type == AVMEDIA_TYPE_VIDEO) {
            out.videoCodec = avcodec_get_name(p->codec_id);
            out.width = p->width;
            out.height = p->height;
            out.rate = format->streams[i]->avg_frame_rate;
        } else if (p->codec_type == AVMEDIA_TYPE_AUDIO) {
            out.soundCodec = avcodec_get_name(p->codec_id);
        }
    }
    for (unsigned i = 0; i < format->nb_streams; ++i)
        DecodeStream(format, static_cast<int>(i), out);
    avformat_close_input(&format);
    return out;
}

// A picture of one grey level (RGBA).
void Fill(std::uint8_t* slot, const VideoWriter& writer, std::uint8_t grey) {
    std::memset(slot, grey, writer.SlotBytes());
}

VideoWriter::Settings SettingsFor(const std::filesystem::path& path, int sampleRate) {
    VideoWriter::Settings settings;
    settings.path = path;
    std::string error;
    settings.format = *VideoFormat::ForPath(path.string(), error);
    settings.width = 64;
    settings.height = 48;
    settings.sampleRate = sampleRate;
    return settings;
}

}  // namespace

TEST(VideoFormatTest, TheNameChoosesTheContainerAndAnythingElseIsNamed) {
    std::string error;
    EXPECT_EQ(VideoFormat::ForPath("run.webm", error)->videoEncoder, "libvpx-vp9");
    EXPECT_EQ(VideoFormat::ForPath("RUN.WEBM", error)->audioEncoder, "libopus");
    EXPECT_EQ(VideoFormat::ForPath("a/run.mp4", error)->container, "mp4");
    for (const char* bad : {"run.mkv", "run", "run.webm.part"}) {
        EXPECT_FALSE(VideoFormat::ForPath(bad, error)) << bad;
        EXPECT_NE(error.find(bad), std::string::npos) << error;
    }
}

// Pictures go in with repeats and a gap (as a dropped picture leaves one):
// the file holds every picture in its place, the gap filled by the one
// before, the end held to the timeline's length, and the sound whole.
TEST(VideoWriterTest, PicturesRepeatsGapsAndSoundComeBackInPlace) {
    for (const char* name : {"round_trip.webm", "round_trip.mp4"}) {
        SCOPED_TRACE(name);
        const std::filesystem::path path = Scratch(name);
        VideoWriter writer;
        std::string error;
        ASSERT_TRUE(writer.Open(SettingsFor(path, 48000), error)) << error;
        ASSERT_TRUE(writer.Start({30, 1}, error)) << error;
        // first, count, grey: pictures 0 | 1 2 | (3 4 missing) 5 | held to 8.
        const struct {
            std::int64_t first;
            int count;
            std::uint8_t grey;
        } handed[] = {{0, 1, 40}, {1, 2, 120}, {5, 1, 220}};
        for (const auto& h : handed) {
            std::uint8_t* slot = writer.TakeSlot();
            ASSERT_NE(slot, nullptr);
            Fill(slot, writer, h.grey);
            writer.Submit(slot, h.first, h.count);
        }
        // 8 pictures' worth of a 440 Hz tone, in blocks as the mixer renders them.
        const int frames = 48000 * 8 / 30;
        std::vector<float> tone(2 * static_cast<std::size_t>(frames));
        for (int i = 0; i < frames; ++i)
            tone[2 * i] = tone[2 * i + 1] = 0.5f * static_cast<float>(std::sin(2 * std::numbers::pi * 440 * i / 48000.0));
        for (int at = 0; at < frames; at += 256)
            writer.Write(std::span<const float>(tone).subspan(2 * at, 2 * std::min(256, frames - at)));
        ASSERT_TRUE(writer.Finish(8)) << writer.Error();

        const Decoded d = Decode(path);
        EXPECT_EQ(d.videoCodec, std::string(name).ends_with("webm") ? "vp9" : "h264");
        EXPECT_EQ(d.soundCodec, std::string(name).ends_with("webm") ? "opus" : "aac");
        EXPECT_EQ(d.width, 64);
        EXPECT_EQ(d.height, 48);
        EXPECT_EQ(av_q2d(d.rate), 30.0);
        EXPECT_NEAR(d.duration, 8 / 30.0, 0.03);
        ASSERT_EQ(d.luma.size(), 8u);
        // Limited-range luma of the greys: 16 + 219 * grey / 255.
        const double expected[] = {40, 120, 120, 120, 120, 220, 220, 220};
        for (std::size_t i = 0; i < 8; ++i)
            EXPECT_NEAR(d.luma[i], 16 + 219 * expected[i] / 255, 3.0) << "picture " << i;
        // The tone comes back whole: its length, and its level in the middle.
        EXPECT_NEAR(static_cast<double>(d.left.size()), frames, 2048);
        double power = 0;
        for (std::size_t i = d.left.size() / 4; i < d.left.size() * 3 / 4; ++i)
            power += d.left[i] * d.left[i];
        EXPECT_NEAR(std::sqrt(power / static_cast<double>(d.left.size() / 2)), 0.5 / std::sqrt(2.0), 0.05);
        if (!HasFailure()) std::filesystem::remove(path);
    }
}

// A file that can grow no more (here the process's file size limit) ends
// the writer early, with the file finished: it opens, gives its length, and
// every picture in it decodes.
TEST(VideoWriterTest, AFullFileIsFinishedAndPlaysToWhereItEnds) {
    const std::filesystem::path path = Scratch("full.webm");
    struct rlimit saved {};
    ::getrlimit(RLIMIT_FSIZE, &saved);
    const auto handler = std::signal(SIGXFSZ, SIG_IGN);
    struct rlimit limit = saved;
    limit.rlim_cur = 512 << 10;
    ::setrlimit(RLIMIT_FSIZE, &limit);

    VideoWriter writer;
    std::string error;
    VideoWriter::Settings settings = SettingsFor(path, 0);
    settings.width = 320;
    settings.height = 240;
    ASSERT_TRUE(writer.Open(settings, error)) << error;
    ASSERT_TRUE(writer.Start({30, 1}, error)) << error;
    // Grey with a square of noise, which no encoder can make small.
    std::mt19937 random(7);
    std::int64_t handedOver = 0;
    while (!writer.Stopped() && handedOver < 3000) {
        std::uint8_t* slot = writer.TakeSlot();
        if (!slot) break;
        Fill(slot, writer, 90);
        for (int y = 0; y < 48; ++y)
            for (int x = 0; x < 48 * 4; ++x)
                slot[y * settings.width * 4 + x] = static_cast<std::uint8_t>(random());
        writer.Submit(slot, handedOver++, 1);
    }
    const bool whole = writer.Finish(handedOver);
    ::setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, handler);

    EXPECT_FALSE(whole);
    EXPECT_TRUE(writer.DiskFull());
    EXPECT_NE(writer.Error().find(path.string()), std::string::npos) << writer.Error();
    EXPECT_LE(std::filesystem::file_size(path), 512u << 10);
    const Decoded d = Decode(path);
    EXPECT_GT(d.luma.size(), 5u);
    EXPECT_LT(static_cast<std::int64_t>(d.luma.size()), handedOver);
    EXPECT_EQ(static_cast<std::int64_t>(d.luma.size()), writer.GetStats().picturesEncoded);
    EXPECT_NEAR(d.duration, static_cast<double>(d.luma.size()) / 30, 0.05) << "the end was written";
    std::filesystem::remove(path);
}

// In real time nothing waits: with every slot in the game's hands the next
// picture is dropped and counted, and so is sound the ring has no room for.
TEST(VideoWriterTest, RealTimeDropsAndCountsInsteadOfWaiting) {
    const std::filesystem::path path = Scratch("real_time.webm");
    VideoWriter writer;
    std::string error;
    VideoWriter::Settings settings = SettingsFor(path, 48000);
    settings.realTime = true;
    ASSERT_TRUE(writer.Open(settings, error)) << error;
    ASSERT_TRUE(writer.Start({60, 1}, error)) << error;
    std::vector<std::uint8_t*> held;
    for (int i = 0; i < writer.SlotCount(); ++i)
        held.push_back(writer.TakeSlot());
    EXPECT_EQ(writer.TakeSlot(), nullptr);
    EXPECT_EQ(writer.GetStats().picturesDropped, 1);
    // Ten seconds of sound at once: more than the ring holds.
    const std::vector<float> silence(2 * 48000 * 10, 0.0f);
    writer.Write(silence);
    EXPECT_GT(writer.GetStats().soundFramesDropped, 0);
    EXPECT_EQ(writer.GetStats().soundFrames, 48000 * 10);
    for (std::size_t i = 0; i < held.size(); ++i)
        writer.Submit(held[i], static_cast<std::int64_t>(i), 1);
    ASSERT_TRUE(writer.Finish(600)) << writer.Error();
    // The dropped sound became silence: the sound still lasts its ten seconds.
    const Decoded d = Decode(path);
    EXPECT_EQ(d.luma.size(), 600u);
    EXPECT_NEAR(static_cast<double>(d.left.size()) / 48000, 10.0, 0.05);
    std::filesystem::remove(path);
}
