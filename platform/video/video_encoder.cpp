/*
 * Encodes pictures and stereo sound with libavcodec and has libavformat write them, through
 * callbacks, into a VideoFile. Open builds the whole chain and writes the header; pictures are
 * converted to YUV and sent under their index, while sound passes through a FIFO that cuts it into
 * the encoder's frame size. Both end in Drain, which moves finished packets to the container and
 * on to the file. The first error is kept and stops further encoding, and Finish empties the
 * encoders and writes the trailer.
 */
#include "platform/video/video_encoder.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/audio_fifo.h>
#include <libavutil/channel_layout.h>
#include <libavutil/opt.h>
#include <libswresample/swresample.h>
#include <libswscale/swscale.h>
}

#include <fmt/format.h>
#include <sched.h>

#include <algorithm>
#include <cmath>

#include "platform/video/video_file.h"

namespace platform {
namespace {

constexpr int c_IoBufferBytes = 1 << 16;
constexpr std::size_t c_MinHeadroom = 32 << 10;
// Seconds of the file's own rate kept in hand beyond the minimum: the
// container's open cluster or fragment (a second at most) and what the
// encoders hold back (well under a second), with some to spare.
constexpr double c_HeadroomSeconds = 2.5;
// Pictures before the file's own rate is trusted over the guess.
constexpr std::int64_t c_MeasuredAfter = 5;

std::string AvError(int code) {
    char text[AV_ERROR_MAX_STRING_SIZE] = {};
    av_strerror(code, text, sizeof text);
    return text;
}

// Counts the cores this process may run on, not those of the machine, so a process held to a few
// cores does not start a thread for each of the others. Falls back to 2 when the mask cannot be
// read.
int UsableCores() {
    cpu_set_t set;
    CPU_ZERO(&set);
    if (sched_getaffinity(0, sizeof set, &set) != 0) return 2;
    return std::max(1, CPU_COUNT(&set));
}

// libavformat's writes and seeks, onto the file.
int WriteToFile(void* opaque, std::uint8_t* data, int size) {
    auto& file = *static_cast<VideoFile*>(opaque);
    // A write counts as whole or failed; libavformat sees only EIO, which is why later code asks
    // the file for its own error first.
    return file.Write(data, static_cast<std::size_t>(size)) ? size : AVERROR(EIO);
}

std::int64_t SeekInFile(void* opaque, std::int64_t offset, int whence) {
    auto& file = *static_cast<VideoFile*>(opaque);
    // AVSEEK_SIZE is a question about the length and must not move the position. The force flag is
    // only a hint mixed into `whence`, so it is masked off before the file sees it.
    if (whence == AVSEEK_SIZE) return file.Size();
    return file.Seek(offset, whence & ~AVSEEK_FORCE);
}

}  // namespace

struct VideoEncoder::Impl {
    Settings settings;
    // Borrowed from the caller of Open and not freed here; the callbacks and the headroom go
    // through it, so it has to outlive the encoding.
    VideoFile* file = nullptr;
    AVFormatContext* format = nullptr;
    AVIOContext* io = nullptr;
    AVCodecContext* video = nullptr;
    AVCodecContext* sound = nullptr;
    AVStream* videoStream = nullptr;
    AVStream* soundStream = nullptr;
    SwsContext* scaler = nullptr;
    SwrContext* resampler = nullptr;
    AVAudioFifo* fifo = nullptr;
    AVFrame* picture = nullptr;
    AVFrame* soundFrame = nullptr;
    AVPacket* packet = nullptr;
    bool headerWritten = false;
    bool hasPicture = false;
    // The time of the next sound frame, counted in samples, which is the unit of the sound
    // encoder's time base.
    std::int64_t soundPts = 0;
    double bytesPerSecondGuess = 0;

    // The streams are not freed here because they belong to `format`. With custom I/O the context
    // and its buffer are ours to free, and the buffer is taken from `io` since libavformat may
    // have replaced the one it was given.
    ~Impl() {
        av_packet_free(&packet);
        av_frame_free(&soundFrame);
        av_frame_free(&picture);
        if (fifo) av_audio_fifo_free(fifo);
        swr_free(&resampler);
        sws_freeContext(scaler);
        avcodec_free_context(&sound);
        avcodec_free_context(&video);
        if (format) avformat_free_context(format);
        if (io) {
            av_freep(&io->buffer);
            avio_context_free(&io);
        }
    }

    // Keeps enough room for a few seconds at the rate the file grows.
    void UpdateHeadroom(std::int64_t picturesSoFar) {
        // Five pictures in 100000 bytes at 30 a second make 600000 bytes a second, so the headroom
        // is 32768 + 1500000 bytes. The file's size includes the sound, so the measured rate
        // covers both streams.
        double bytesPerSecond = bytesPerSecondGuess;
        if (picturesSoFar >= c_MeasuredAfter)
            bytesPerSecond = static_cast<double>(file->Size()) / static_cast<double>(picturesSoFar) *
                             settings.rate.PerSecond();
        file->SetHeadroom(c_MinHeadroom + static_cast<std::size_t>(bytesPerSecond * c_HeadroomSeconds));
    }
};

VideoEncoder::VideoEncoder() = default;
VideoEncoder::~VideoEncoder() = default;

bool VideoEncoder::Fail(std::string message) {
    // Later failures are often results of the first, so only the first message is kept. The false
    // return lets callers fail in one statement.
    if (m_Error.empty()) m_Error = std::move(message);
    return false;
}

bool VideoEncoder::Open(const Settings& settings, VideoFile& file, std::string& error) {
    // The libraries' own chatter (versions, settings) is not for the
    // player; their failures come back as the error of the call.
    av_log_set_level(AV_LOG_FATAL);
    m_Impl = std::make_unique<Impl>();
    Impl& im = *m_Impl;
    im.settings = settings;
    im.file = &file;
    // Resetting m_Impl frees whatever has been built so far, and `im` dangles from then on, so
    // each use has to return at once.
    auto fail = [&](std::string message) {
        error = std::move(message);
        m_Impl.reset();
        return false;
    };

    int code = avformat_alloc_output_context2(&im.format, nullptr, settings.format.container.c_str(), nullptr);
    if (code < 0) return fail(fmt::format("no {} muxer: {}", settings.format.container, AvError(code)));
    auto* buffer = static_cast<std::uint8_t*>(av_malloc(c_IoBufferBytes));
    // A stream gets no seek callback and is marked as not seekable, so the muxer does not try to
    // go back and patch what it has written.
    im.io = avio_alloc_context(buffer, c_IoBufferBytes, 1, &file, nullptr, &WriteToFile,
                               file.IsStream() ? nullptr : &SeekInFile);
    im.io->seekable = file.IsStream() ? 0 : AVIO_SEEKABLE_NORMAL;
    im.format->pb = im.io;
    im.format->flags |= AVFMT_FLAG_CUSTOM_IO;
    // Some containers want the codec's parameters in their own header instead of in the packets.
    // The encoders must know this before they are opened.
    const bool globalHeader = (im.format->oformat->flags & AVFMT_GLOBALHEADER) != 0;
    const int threads = std::min(UsableCores(), 16);

    // Pictures.
    const AVCodec* videoCodec = avcodec_find_encoder_by_name(settings.format.videoEncoder.c_str());
    if (!videoCodec) return fail(fmt::format("no {} encoder", settings.format.videoEncoder));
    im.video = avcodec_alloc_context3(videoCodec);
    AVCodecContext& v = *im.video;
    v.width = settings.width;
    v.height = settings.height;
    v.pix_fmt = AV_PIX_FMT_YUV420P;
    // One tick is one picture, so a picture's index serves as its time: at 30000/1001 pictures a
    // second, index 30 lies at 1.001 seconds.
    v.time_base = AVRational{settings.rate.den, settings.rate.num};
    v.framerate = AVRational{settings.rate.num, settings.rate.den};
    // A key picture about once a second, which also sets how often an MP4 fragment can close. The
    // lower bound keeps rates under one picture a second valid.
    v.gop_size = std::max(1, static_cast<int>(std::lround(settings.rate.PerSecond())));
    v.colorspace = AVCOL_SPC_BT709;
    v.color_primaries = AVCOL_PRI_BT709;
    v.color_trc = AVCOL_TRC_BT709;
    v.color_range = AVCOL_RANGE_MPEG;
    v.thread_count = threads;
    if (globalHeader) v.flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    AVDictionary* videoOptions = nullptr;
    if (settings.format.videoEncoder == "libx264") {
        av_dict_set(&videoOptions, "preset", "veryfast", 0);
        av_dict_set(&videoOptions, "crf", "23", 0);
        // Without B-frames the pictures' times need no offset.
        v.max_b_frames = 0;
    } else {
        // Constant quality in real-time mode; tiles and row threads to use the cores.
        v.bit_rate = 0;
        av_dict_set(&videoOptions, "deadline", "realtime", 0);
        av_dict_set(&videoOptions, "cpu-used", "8", 0);
        av_dict_set(&videoOptions, "crf", "32", 0);
        av_dict_set(&videoOptions, "row-mt", "1", 0);
        // The option is the base-2 logarithm of the number of columns, each at least 256 pixels
        // wide: a width of 1920 gives 7.5, rounded down to 2, so four columns. Widths below 512
        // give 0, a single column.
        const int tileColumns = std::clamp(static_cast<int>(std::floor(std::log2(settings.width / 256.0))), 0, 4);
        av_dict_set_int(&videoOptions, "tile-columns", tileColumns, 0);
    }
    code = avcodec_open2(im.video, videoCodec, &videoOptions);
    av_dict_free(&videoOptions);
    if (code < 0)
        return fail(fmt::format("the {} encoder refuses {}x{} at {}/{} pictures a second: {}",
                                settings.format.videoEncoder, settings.width, settings.height, settings.rate.num,
                                settings.rate.den, AvError(code)));
    im.videoStream = avformat_new_stream(im.format, nullptr);
    avcodec_parameters_from_context(im.videoStream->codecpar, im.video);
    im.videoStream->time_base = v.time_base;
    im.videoStream->avg_frame_rate = v.framerate;

    im.picture = av_frame_alloc();
    im.picture->format = v.pix_fmt;
    im.picture->width = v.width;
    im.picture->height = v.height;
    if ((code = av_frame_get_buffer(im.picture, 0)) < 0) return fail("no memory for a picture: " + AvError(code));
    im.scaler = sws_getContext(v.width, v.height, AV_PIX_FMT_RGBA, v.width, v.height, v.pix_fmt, SWS_BILINEAR,
                               nullptr, nullptr, nullptr);
    if (!im.scaler) return fail("libswscale cannot convert RGBA to YUV 4:2:0");
    // The renderer's pictures are full range; the video is limited range.
    const int* bt709 = sws_getCoefficients(SWS_CS_ITU709);
    // Source range 1 is full and target range 0 is limited, matching the colour tags set on the
    // encoder; a mismatch would show as shifted colours or washed-out blacks. The last three
    // values leave brightness, contrast and saturation unchanged, as 1 << 16 is 1.0 in fixed
    // point.
    sws_setColorspaceDetails(im.scaler, bt709, 1, bt709, 0, 0, 1 << 16, 1 << 16);

    // Sound.
    if (settings.sampleRate > 0) {
        const AVCodec* soundCodec = avcodec_find_encoder_by_name(settings.format.audioEncoder.c_str());
        if (!soundCodec) return fail(fmt::format("no {} encoder", settings.format.audioEncoder));
        im.sound = avcodec_alloc_context3(soundCodec);
        AVCodecContext& a = *im.sound;
        a.sample_rate = settings.sampleRate;
        av_channel_layout_default(&a.ch_layout, 2);
        // The encoder's first format is the fallback; a float format, interleaved or planar,
        // replaces it where one is listed, and the last such one wins.
        a.sample_fmt = soundCodec->sample_fmts ? soundCodec->sample_fmts[0] : AV_SAMPLE_FMT_FLTP;
        for (const AVSampleFormat* f = soundCodec->sample_fmts; f && *f != AV_SAMPLE_FMT_NONE; ++f)
            if (*f == AV_SAMPLE_FMT_FLT || *f == AV_SAMPLE_FMT_FLTP) a.sample_fmt = *f;
        a.bit_rate = settings.format.audioEncoder == "libopus" ? 96000 : 128000;
        a.time_base = AVRational{1, settings.sampleRate};
        if (globalHeader) a.flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
        if ((code = avcodec_open2(im.sound, soundCodec, nullptr)) < 0)
            return fail(fmt::format("the {} encoder refuses stereo at {} Hz: {}", settings.format.audioEncoder,
                                    settings.sampleRate, AvError(code)));
        im.soundStream = avformat_new_stream(im.format, nullptr);
        avcodec_parameters_from_context(im.soundStream->codecpar, im.sound);
        im.soundStream->time_base = a.time_base;

        AVChannelLayout stereo;
        av_channel_layout_default(&stereo, 2);
        // The input is interleaved float at the encoder's own rate, so this changes the sample
        // format and layout but not the number of samples.
        code = swr_alloc_set_opts2(&im.resampler, &a.ch_layout, a.sample_fmt, a.sample_rate, &stereo,
                                   AV_SAMPLE_FMT_FLT, settings.sampleRate, 0, nullptr);
        if (code < 0 || swr_init(im.resampler) < 0) return fail("libswresample cannot convert the sound");
        im.fifo = av_audio_fifo_alloc(a.sample_fmt, 2, std::max(a.frame_size, 1) * 4);
        im.soundFrame = av_frame_alloc();
        im.soundFrame->format = a.sample_fmt;
        av_channel_layout_copy(&im.soundFrame->ch_layout, &a.ch_layout);
        im.soundFrame->sample_rate = a.sample_rate;
        // The encoder sets frame_size when it is opened, so this has to come after that. Zero
        // means it takes frames of any length, and 1024 is then used as the step.
        im.soundFrame->nb_samples = a.frame_size > 0 ? a.frame_size : 1024;
        if ((code = av_frame_get_buffer(im.soundFrame, 0)) < 0)
            return fail("no memory for sound: " + AvError(code));
    }
    im.packet = av_packet_alloc();

    // Start of the file, with the settings that keep a cut file playable.
    AVDictionary* muxerOptions = nullptr;
    // Both branches close a piece of the file about every second: WebM by a cluster limit in
    // milliseconds, MP4 by a fragment at each key picture. A file cut off early keeps the pieces
    // already closed.
    if (settings.format.container == "webm") {
        av_dict_set(&muxerOptions, "cluster_time_limit", "1000", 0);
    } else {
        av_dict_set(&muxerOptions, "movflags", "frag_keyframe+empty_moov+delay_moov+default_base_moof", 0);
    }
    // Guesses one byte for 64 pixels: 1280x720 at 30 pictures a second gives 432000 bytes a
    // second. It is needed before the first write, when there is no size to measure.
    im.bytesPerSecondGuess = static_cast<double>(settings.width) * settings.height * settings.rate.PerSecond() / 64;
    im.UpdateHeadroom(0);
    code = avformat_write_header(im.format, &muxerOptions);
    av_dict_free(&muxerOptions);
    if (code < 0) return fail(fmt::format("cannot write the start of the file: {}", AvError(code)));
    // Pushes out what is still buffered, so that a file that cannot be written fails here and not
    // at some later picture.
    avio_flush(im.io);
    if (!file.Error().empty()) return fail(file.Error());
    // Finish writes a trailer only when this is set, since libavformat allows none without a
    // header.
    im.headerWritten = true;
    return true;
}

namespace {

// Sends `frame` (null: the end) to `codec` and writes every packet that comes out.
bool Drain(AVFormatContext* format, AVCodecContext* codec, AVStream* stream, AVPacket* packet,
           const AVFrame* frame, std::string& error) {
    int code = avcodec_send_frame(codec, frame);
    if (code < 0) {
        error = fmt::format("the {} encoder failed: {}", codec->codec->name, AvError(code));
        return false;
    }
    while ((code = avcodec_receive_packet(codec, packet)) >= 0) {
        // Writing the header may change a stream's time base, so it is read here for each packet.
        // With WebM's milliseconds, picture 1 at 30 a second becomes time 33.
        av_packet_rescale_ts(packet, codec->time_base, stream->time_base);
        packet->stream_index = stream->index;
        // Takes over the packet's data and leaves the packet blank, so the same one can be filled
        // again by the next turn of the loop.
        code = av_interleaved_write_frame(format, packet);
        if (code < 0) {
            error = AvError(code);
            return false;
        }
    }
    // EAGAIN means the encoder wants more input before it gives another packet, and EOF that it
    // has been emptied; both are normal ends of the loop.
    if (code != AVERROR(EAGAIN) && code != AVERROR_EOF) {
        error = fmt::format("the {} encoder failed: {}", codec->codec->name, AvError(code));
        return false;
    }
    // What the container closed (a cluster, a fragment) goes to the file now.
    avio_flush(format->pb);
    return true;
}

}  // namespace

// Converts the picture into the shared frame and lets RepeatPicture send it. Indexes have to rise
// from call to call, as they become the pictures' times; a skipped index leaves the picture before
// it on show for longer.
bool VideoEncoder::EncodePicture(const std::uint8_t* rgba, std::ptrdiff_t stride, std::int64_t index) {
    if (!m_Impl || !m_Error.empty()) return false;
    Impl& im = *m_Impl;
    // The encoder may still hold a reference to the frame sent last; this gives the frame a buffer
    // of its own in that case, so that picture is not overwritten.
    int code = av_frame_make_writable(im.picture);
    if (code < 0) return Fail("no memory for a picture: " + AvError(code));
    // Read from the last row up, so the top of the picture comes first.
    const std::uint8_t* source[1] = {rgba + stride * (im.settings.height - 1)};
    const int sourceStride[1] = {static_cast<int>(-stride)};
    sws_scale(im.scaler, source, sourceStride, 0, im.settings.height, im.picture->data, im.picture->linesize);
    im.hasPicture = true;
    return RepeatPicture(index);
}

bool VideoEncoder::RepeatPicture(std::int64_t index) {
    if (!m_Impl || !m_Error.empty()) return false;
    Impl& im = *m_Impl;
    if (!im.hasPicture) {
        // Nothing drawn yet: black (limited-range YUV).
        av_frame_make_writable(im.picture);
        for (int plane = 0; plane < 3; ++plane) {
            // The two colour planes have half the rows, rounded up: 5 rows of brightness go with 3
            // of colour.
            const int rows = plane == 0 ? im.settings.height : (im.settings.height + 1) / 2;
            std::fill_n(im.picture->data[plane], static_cast<std::size_t>(im.picture->linesize[plane]) * rows,
                        static_cast<std::uint8_t>(plane == 0 ? 16 : 128));
        }
        im.hasPicture = true;
    }
    // The frame keeps its pixels between calls, so sending the last picture again takes only a new
    // time.
    im.picture->pts = index;
    std::string error;
    if (!Drain(im.format, im.video, im.videoStream, im.packet, im.picture, error))
        return Fail(im.file->Error().empty() ? error : im.file->Error());
    ++m_PicturesEncoded;
    im.UpdateHeadroom(m_PicturesEncoded);
    return true;
}

bool VideoEncoder::EncodeSound(const float* stereo, int frames) {
    if (!m_Impl || !m_Error.empty()) return false;
    Impl& im = *m_Impl;
    // Without a sound track the samples are dropped and the call succeeds, so callers need not
    // know whether there is one.
    if (!im.sound || frames <= 0) return true;
    // Converted into the FIFO, then sent on in the encoder's frame size.
    const int room = swr_get_out_samples(im.resampler, frames);
    if (av_audio_fifo_space(im.fifo) < room &&
        av_audio_fifo_realloc(im.fifo, av_audio_fifo_size(im.fifo) + room) < 0)
        return Fail("no memory for sound");
    std::uint8_t* converted[AV_NUM_DATA_POINTERS] = {};
    // The FIFO's free end is not exposed; convert through the frame's buffer in steps.
    const auto* input = reinterpret_cast<const std::uint8_t*>(stereo);
    int left = frames;
    while (left > 0) {
        int code = av_frame_make_writable(im.soundFrame);
        if (code < 0) return Fail("no memory for sound");
        // The sound frame doubles as scratch space, so a step is at most its length: 2500 samples
        // with a frame of 960 go in as 960, 960 and 580.
        const int step = std::min(left, im.soundFrame->nb_samples);
        const std::uint8_t* in[1] = {input};
        for (int p = 0; p < AV_NUM_DATA_POINTERS; ++p)
            converted[p] = im.soundFrame->data[p];
        const int out = swr_convert(im.resampler, converted, im.soundFrame->nb_samples, in, step);
        if (out < 0) return Fail("libswresample failed: " + AvError(out));
        av_audio_fifo_write(im.fifo, reinterpret_cast<void**>(im.soundFrame->data), out);
        // `frames` counts left and right pairs, hence two floats for each.
        input += static_cast<std::size_t>(step) * 2 * sizeof(float);
        left -= step;
    }
    m_SoundFrames += frames;
    const int frameSize = im.soundFrame->nb_samples;
    // Only whole frames leave; of 2500 samples with a frame of 960, two frames go out and 580
    // samples wait for the next call or for Finish. Times follow the samples sent, so the sound
    // has no gaps however the calls are cut.
    while (av_audio_fifo_size(im.fifo) >= frameSize) {
        if (av_frame_make_writable(im.soundFrame) < 0) return Fail("no memory for sound");
        av_audio_fifo_read(im.fifo, reinterpret_cast<void**>(im.soundFrame->data), frameSize);
        im.soundFrame->nb_samples = frameSize;
        im.soundFrame->pts = im.soundPts;
        im.soundPts += frameSize;
        std::string error;
        if (!Drain(im.format, im.sound, im.soundStream, im.packet, im.soundFrame, error))
            return Fail(im.file->Error().empty() ? error : im.file->Error());
    }
    return true;
}

// Sends the leftover sound, empties the sound encoder and then the video encoder, and closes the
// container. A second call writes nothing and only reports the result again.
bool VideoEncoder::Finish() {
    if (!m_Impl) return m_Error.empty();
    Impl& im = *m_Impl;
    if (!im.headerWritten) return m_Error.empty();
    std::string error;
    bool ok = m_Error.empty();
    if (ok && im.sound) {
        // The last, shorter frame: padded with silence where the encoder
        // takes only whole frames.
        const int rest = av_audio_fifo_size(im.fifo);
        if (rest > 0 && av_frame_make_writable(im.soundFrame) >= 0) {
            const bool small = (im.sound->codec->capabilities & AV_CODEC_CAP_SMALL_LAST_FRAME) != 0;
            const int frameSize = im.soundFrame->nb_samples;
            // The whole frame is silenced first and the leftover samples are read over its start,
            // so the tail stays silent. In the other order the sound itself would be wiped.
            av_samples_set_silence(im.soundFrame->data, 0, frameSize, 2, im.sound->sample_fmt);
            av_audio_fifo_read(im.fifo, reinterpret_cast<void**>(im.soundFrame->data), rest);
            im.soundFrame->nb_samples = small ? rest : frameSize;
            im.soundFrame->pts = im.soundPts;
            im.soundPts += rest;
            ok = Drain(im.format, im.sound, im.soundStream, im.packet, im.soundFrame, error);
            // The frame's length is also used as the encoder's frame size, so the shortened value
            // is put back.
            im.soundFrame->nb_samples = frameSize;
        }
        // A null frame makes the encoder give up the packets it holds back, which must reach the
        // container before the trailer.
        ok = ok && Drain(im.format, im.sound, im.soundStream, im.packet, nullptr, error);
    }
    ok = ok && Drain(im.format, im.video, im.videoStream, im.packet, nullptr, error);
    // The end is written even after a failure of the encoders, so that what
    // reached the file is indexed; it fails only where the file does.
    const int code = av_write_trailer(im.format);
    avio_flush(im.io);
    // An error from an earlier call stays, as Fail keeps the first; for the same reason an
    // encoder's failure here wins over one from the trailer.
    if (!ok) Fail(im.file->Error().empty() ? error : im.file->Error());
    if (code < 0) Fail(im.file->Error().empty() ? "cannot write the end of the file: " + AvError(code) : im.file->Error());
    im.headerWritten = false;
    return m_Error.empty();
}

}  // namespace platform
