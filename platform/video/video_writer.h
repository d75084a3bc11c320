// A video file written beside the game: the game's thread hands over
// pictures and sound, a thread of the writer's own encodes them
// (VideoEncoder) into the file (VideoFile).
//
// Pictures go through a fixed set of slots of the video's size, made at
// Start: the game takes a free one, fills it and submits it with the
// pictures it stands for (VideoTimeline); the encoder gives it back once
// encoded. Sound goes through a lock-free ring. Nothing on the game's side
// allocates after Start, and nothing of it waits for the encoder, except:
// - a run that is not in real time (headless) waits for a free slot or for
//   room in the ring, so no picture or sound is lost however slow the
//   encoder;
// - a real-time run (a window, a headset) never waits: with every slot
//   taken the picture is dropped and counted (the encoder shows the picture
//   before it for longer), and sound that finds no room is counted and
//   replaced by silence of the same length, so the two stay together.
//
// When the file fills (VideoFile::Full) or a write fails, the encoder
// stops taking pictures and finishes the file, so what was written plays;
// Stopped() tells the game, which should end the run. Finish ends the file
// after everything submitted (the last picture held to the end of the
// timeline) and says whether the file was written whole.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <thread>
#include <vector>

#include "platform/audio/audio_output.h"
#include "platform/audio/audio_ring.h"
#include "platform/video/video_encoder.h"
#include "platform/video/video_file.h"

namespace platform {

class VideoWriter : public AudioOutput::Sink {
public:
    static constexpr int c_Channels = 2;

    struct Settings {
        std::string path;
        VideoFormat format;
        int width = 1280;
        int height = 720;
        // Stereo sound at this rate; 0 for none.
        int sampleRate = 0;
        // Never wait for the encoder: drop instead.
        bool realTime = false;
    };

    struct Stats {
        std::int64_t picturesSubmitted = 0;
        // Pictures the game could not hand over (real time, every slot taken).
        std::int64_t picturesDropped = 0;
        // Pictures in the file, repeats included.
        std::int64_t picturesEncoded = 0;
        std::int64_t soundFrames = 0;
        // Sound frames replaced by silence (real time, the ring full).
        std::int64_t soundFramesDropped = 0;
        // How often and how long the game waited for the encoder (not in real time).
        std::int64_t waits = 0;
        double waitSeconds = 0;
    };

    VideoWriter();
    ~VideoWriter() override;
    VideoWriter(const VideoWriter&) = delete;
    VideoWriter& operator=(const VideoWriter&) = delete;

    // Creates the file; false with `error` set.
    bool Open(const Settings& settings, std::string& error);
    // With the rate known (at the first frame): the encoders, the start of
    // the file, the slots, the encoder's thread. False with `error` set.
    bool Start(VideoTimeline::Rate rate, std::string& error);
    bool IsStarted() const { return m_Thread.joinable(); }
    const Settings& GetSettings() const { return m_Settings; }
    int SlotCount() const { return static_cast<int>(m_Slots.size()); }
    std::size_t SlotBytes() const;

    // A free slot for a picture (8-bit RGBA rows, the bottom row first), or
    // null: in real time when every slot is taken (counted as dropped), or
    // once the encoder has stopped.
    std::uint8_t* TakeSlot();
    // Hands a filled slot over: pictures `first` .. `first + count - 1`.
    void Submit(std::uint8_t* slot, std::int64_t first, int count);
    // The mix, interleaved stereo (from the audio output).
    void Write(std::span<const float> stereoInterleaved) override;

    // The encoder stopped before the end (a full disk, a failed write).
    bool Stopped() const { return m_Stopped.load(std::memory_order_acquire); }

    // Ends the file after everything handed over, the last picture held up
    // to picture `totalPictures`; joins the thread. False when the file was
    // not written whole: Error says why.
    bool Finish(std::int64_t totalPictures);
    const std::string& Error() const { return m_Error; }
    bool DiskFull() const { return m_DiskFull; }
    // Seconds of video the file holds (after Finish).
    double SecondsWritten() const;

    Stats GetStats() const;

private:
    struct Filled {
        int slot = -1;
        std::int64_t first = 0;
        int count = 0;
    };
    // A fixed ring of slot numbers between two threads.
    class SlotQueue {
    public:
        void Reset(std::size_t capacity);
        bool Push(const Filled& entry);
        bool Pop(Filled& entry);

    private:
        std::vector<Filled> m_Entries;
        std::atomic<std::uint64_t> m_Head{0};
        std::atomic<std::uint64_t> m_Tail{0};
    };

    void Run();
    // False when the encoder failed; `any` tells whether there was sound.
    bool EncodeSoundInRing(bool& any);
    bool EncodePictures(const Filled& filled);
    void Wake();
    void WaitForEncoder(std::uint32_t seen);

    Settings m_Settings;
    VideoTimeline::Rate m_Rate;
    VideoFile m_File;
    VideoEncoder m_Encoder;
    std::vector<std::vector<std::uint8_t>> m_Slots;
    SlotQueue m_Free;    // encoder -> game
    SlotQueue m_Filled;  // game -> encoder
    std::unique_ptr<AudioRing> m_Sound;
    std::vector<float> m_SoundScratch;
    std::thread m_Thread;

    std::atomic<std::uint32_t> m_Work{0};      // bumped by the game for the encoder
    std::atomic<std::uint32_t> m_Progress{0};  // bumped by the encoder for the game
    std::atomic<bool> m_Finishing{false};
    std::atomic<bool> m_Stopped{false};
    std::atomic<std::int64_t> m_TotalPictures{0};
    std::atomic<std::int64_t> m_SoundDropped{0};
    std::atomic<std::int64_t> m_PicturesEncoded{0};

    // The encoder thread's.
    std::int64_t m_NextPicture = 0;
    std::int64_t m_SilenceWritten = 0;

    // The game's.
    Stats m_Stats;
    std::string m_Error;
    bool m_DiskFull = false;
};

}  // namespace platform
