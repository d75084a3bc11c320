/*
 * Passes slot numbers round between the game's thread and the encoder's through two queues, m_Free
 * to the game and m_Filled back. Neither side polls: each reads a counter (m_Work or m_Progress),
 * looks for something to do, and sleeps only while that counter is unchanged. Calls go Open,
 * Start, then TakeSlot, Submit and Write, then Finish. From Start until Finish has joined the
 * thread, the encoder and the file belong to Run, which also closes the file; the game learns of
 * an early stop from m_Stopped.
 */
#include "platform/video/video_writer.h"

#include <fmt/format.h>

#include <algorithm>
#include <chrono>

namespace platform {
namespace {

// Bytes of picture slots the writer makes at most; at least c_MinSlots.
constexpr std::size_t c_SlotBudget = 96u << 20;
constexpr int c_MinSlots = 3;
constexpr int c_MaxSlots = 8;
// Seconds of sound the ring holds.
constexpr double c_SoundSeconds = 5.0;

}  // namespace

void VideoWriter::SlotQueue::Reset(std::size_t capacity) {
    m_Entries.assign(capacity, Filled{});
    m_Head.store(0);
    m_Tail.store(0);
}

// Head and tail only grow, and the remainder by the capacity picks the entry: with 3 entries, head
// 2 and tail 5 is full, and after a pop the next push goes to entry 2. This holds for one pushing
// and one popping thread at a time.
bool VideoWriter::SlotQueue::Push(const Filled& entry) {
    const std::uint64_t tail = m_Tail.load(std::memory_order_relaxed);
    if (tail - m_Head.load(std::memory_order_acquire) >= m_Entries.size()) return false;
    m_Entries[tail % m_Entries.size()] = entry;
    // Released after the entry is written: a Pop that sees the new tail sees the entry too.
    m_Tail.store(tail + 1, std::memory_order_release);
    return true;
}

bool VideoWriter::SlotQueue::Pop(Filled& entry) {
    const std::uint64_t head = m_Head.load(std::memory_order_relaxed);
    if (head == m_Tail.load(std::memory_order_acquire)) return false;
    entry = m_Entries[head % m_Entries.size()];
    // From here Push may reuse the entry, so it has to be copied out first.
    m_Head.store(head + 1, std::memory_order_release);
    return true;
}

VideoWriter::VideoWriter() = default;

VideoWriter::~VideoWriter() {
    // Destroying a joinable thread would end the program. A total of 0 adds no held pictures.
    if (m_Thread.joinable()) Finish(0);
}

bool VideoWriter::Open(const Settings& settings, std::string& error) {
    m_Settings = settings;
    return m_File.Open(settings.path, error);
}

std::size_t VideoWriter::SlotBytes() const {
    return static_cast<std::size_t>(m_Settings.width) * static_cast<std::size_t>(m_Settings.height) * 4;
}

bool VideoWriter::Start(VideoTimeline::Rate rate, std::string& error) {
    m_Rate = rate;
    VideoEncoder::Settings encoder{m_Settings.format, m_Settings.width, m_Settings.height, rate,
                                   m_Settings.sampleRate};
    if (!m_Encoder.Open(encoder, m_File, error)) {
        error = fmt::format("cannot write the video {}: {}", m_Settings.path, error);
        return false;
    }
    // 1280x720 takes 3,686,400 bytes a slot, so 27 would fit and 8 are made; at 7680x4320 none
    // fits the budget and 3 are still made.
    const int slots = static_cast<int>(std::clamp<std::size_t>(c_SlotBudget / SlotBytes(), c_MinSlots, c_MaxSlots));
    m_Slots.assign(static_cast<std::size_t>(slots), std::vector<std::uint8_t>(SlotBytes()));
    m_Free.Reset(m_Slots.size());
    m_Filled.Reset(m_Slots.size());
    for (int i = 0; i < slots; ++i)
        m_Free.Push({i, 0, 0});
    if (m_Settings.sampleRate > 0) {
        m_Sound = std::make_unique<AudioRing>(static_cast<std::size_t>(m_Settings.sampleRate * c_SoundSeconds));
        m_SoundScratch.resize(static_cast<std::size_t>(AudioOutput::c_BlockFrames) * 16 * c_Channels);
    }
    // Started last, since Run uses the encoder, slots, queues and ring at once and without a lock.
    m_Thread = std::thread([this] { Run(); });
    return true;
}

void VideoWriter::Wake() {
    m_Work.fetch_add(1, std::memory_order_release);
    m_Work.notify_one();
}

void VideoWriter::WaitForEncoder(std::uint32_t seen) {
    const auto before = std::chrono::steady_clock::now();
    // `seen` has to be read before the attempt that failed: progress made since then ends the wait
    // at once.
    m_Progress.wait(seen, std::memory_order_acquire);
    ++m_Stats.waits;
    m_Stats.waitSeconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - before).count();
}

std::uint8_t* VideoWriter::TakeSlot() {
    if (!IsStarted()) return nullptr;
    for (;;) {
        const std::uint32_t seen = m_Progress.load(std::memory_order_acquire);
        if (Stopped()) return nullptr;
        Filled free;
        if (m_Free.Pop(free)) return m_Slots[static_cast<std::size_t>(free.slot)].data();
        if (m_Settings.realTime) {
            ++m_Stats.picturesDropped;
            return nullptr;
        }
        WaitForEncoder(seen);
    }
}

// `slot` must come from TakeSlot: the search for its number stops only at a match.
void VideoWriter::Submit(std::uint8_t* slot, std::int64_t first, int count) {
    int index = 0;
    while (m_Slots[static_cast<std::size_t>(index)].data() != slot)
        ++index;
    // There is room: the queue holds every slot.
    m_Filled.Push({index, first, count});
    ++m_Stats.picturesSubmitted;
    Wake();
}

void VideoWriter::Write(std::span<const float> stereo) {
    if (!m_Sound || Stopped()) return;
    m_Stats.soundFrames += static_cast<std::int64_t>(stereo.size() / c_Channels);
    while (!stereo.empty()) {
        const std::uint32_t seen = m_Progress.load(std::memory_order_acquire);
        const std::size_t taken = m_Sound->Write(stereo);
        stereo = stereo.subspan(taken * c_Channels);
        if (taken > 0) Wake();
        if (stereo.empty() || Stopped()) return;
        if (m_Settings.realTime) {
            const auto lost = static_cast<std::int64_t>(stereo.size() / c_Channels);
            m_SoundDropped.fetch_add(lost, std::memory_order_release);
            m_Stats.soundFramesDropped += lost;
            return;
        }
        WaitForEncoder(seen);
    }
}

bool VideoWriter::EncodeSoundInRing(bool& any) {
    any = false;
    for (;;) {
        const std::size_t frames = m_Sound->Read(m_SoundScratch.data(), m_SoundScratch.size() / c_Channels);
        if (frames == 0) break;
        any = true;
        if (!m_Encoder.EncodeSound(m_SoundScratch.data(), static_cast<int>(frames))) return false;
    }
    // Sound the game could not hand over becomes silence where the ring ran dry.
    const std::int64_t dropped = m_SoundDropped.load(std::memory_order_acquire);
    // Both are running totals of frames: with 1000 dropped and 400 written, 600 frames of silence
    // follow. Waiting for a call that read nothing puts them after the sound already in the ring.
    if (!any && dropped > m_SilenceWritten) {
        std::fill(m_SoundScratch.begin(), m_SoundScratch.end(), 0.0f);
        while (m_SilenceWritten < dropped) {
            const auto frames = static_cast<int>(std::min<std::int64_t>(
                dropped - m_SilenceWritten, static_cast<std::int64_t>(m_SoundScratch.size() / c_Channels)));
            if (!m_Encoder.EncodeSound(m_SoundScratch.data(), frames)) return false;
            m_SilenceWritten += frames;
        }
    }
    return true;
}

// With m_NextPicture at 5, a slot with first 7 and count 3 repeats the old picture as 5 and 6, is
// encoded as 7 and repeated as 8 and 9, leaving 10.
bool VideoWriter::EncodePictures(const Filled& filled) {
    // Pictures that never came (dropped in real time) show the one before.
    for (; m_NextPicture < filled.first; ++m_NextPicture)
        if (!m_Encoder.RepeatPicture(m_NextPicture)) return false;
    const std::uint8_t* rgba = m_Slots[static_cast<std::size_t>(filled.slot)].data();
    const auto stride = static_cast<std::ptrdiff_t>(m_Settings.width) * 4;
    for (int i = 0; i < filled.count; ++i, ++m_NextPicture) {
        const bool ok = i == 0 ? m_Encoder.EncodePicture(rgba, stride, m_NextPicture)
                               : m_Encoder.RepeatPicture(m_NextPicture);
        if (!ok) return false;
    }
    return true;
}

void VideoWriter::Run() {
    bool ok = true;
    for (;;) {
        // Read before looking at the ring and the queue: a Wake that comes after the look changes
        // the count, and the wait below returns at once.
        const std::uint32_t work = m_Work.load(std::memory_order_acquire);
        // Whatever was taken (sound or a picture) may be what the game waits for.
        bool did = false;
        if (m_Sound) {
            ok = EncodeSoundInRing(did);
            if (!ok) break;
        }
        Filled filled;
        if (m_Filled.Pop(filled)) {
            did = true;
            ok = EncodePictures(filled);
            // Given back only now, as the encoder reads the rows straight from the slot. m_Free
            // has a place for every slot, so the push finds room.
            m_Free.Push({filled.slot, 0, 0});
            if (!ok) break;
        }
        m_PicturesEncoded.store(m_Encoder.PicturesEncoded(), std::memory_order_relaxed);
        if (did || m_File.Full()) {
            m_Progress.fetch_add(1, std::memory_order_release);
            m_Progress.notify_all();
        }
        if (m_File.Full()) break;
        if (!did) {
            if (m_Finishing.load(std::memory_order_acquire)) {
                // Everything handed over is in; hold the last picture to the end.
                const std::int64_t total = m_TotalPictures.load(std::memory_order_acquire);
                for (; ok && m_NextPicture < total; ++m_NextPicture)
                    ok = m_Encoder.RepeatPicture(m_NextPicture);
                break;
            }
            m_Work.wait(work, std::memory_order_acquire);
        }
    }
    // Stopped early or at the end, the file is finished either way.
    m_Encoder.Finish();
    // The encoder's Finish writes the container's end through m_File, so closing comes second.
    m_File.Close();
    m_PicturesEncoded.store(m_Encoder.PicturesEncoded(), std::memory_order_relaxed);
    // Set before the count is bumped, so a game thread woken from WaitForEncoder finds it on its
    // next turn and gives up.
    m_Stopped.store(true, std::memory_order_release);
    m_Progress.fetch_add(1, std::memory_order_release);
    m_Progress.notify_all();
}

bool VideoWriter::Finish(std::int64_t totalPictures) {
    // Without a thread there is nothing to join; a second Finish also lands here and repeats the
    // first one's answer.
    if (!m_Thread.joinable()) {
        m_File.Close();
        return m_Error.empty();
    }
    // Stored before the flag, so that Run, once it sees m_Finishing, reads the right total.
    m_TotalPictures.store(totalPictures, std::memory_order_release);
    m_Finishing.store(true, std::memory_order_release);
    Wake();
    m_Thread.join();
    // Only after the join may this thread read the encoder and the file. A failure takes
    // precedence over a full disk in the message.
    m_DiskFull = m_File.Full();
    const std::string& problem = !m_Encoder.Error().empty() ? m_Encoder.Error() : m_File.Error();
    if (!problem.empty()) {
        m_Error = fmt::format("cannot write the video {}: {}", m_Settings.path, problem);
    } else if (m_DiskFull) {
        m_Error = fmt::format("the video {} fills the disk (or the file size limit): it ends at {:.2f} s, "
                              "{} of {} pictures",
                              m_Settings.path, SecondsWritten(), m_Encoder.PicturesEncoded(), totalPictures);
    }
    return m_Error.empty();
}

double VideoWriter::SecondsWritten() const {
    // Repeats count too: 90 pictures at 30/1 are 3 seconds.
    return static_cast<double>(m_PicturesEncoded.load(std::memory_order_relaxed)) / m_Rate.PerSecond();
}

VideoWriter::Stats VideoWriter::GetStats() const {
    // m_Stats is plain data of the game's thread, so this is for that thread to call; only the
    // encoded count crosses over.
    Stats stats = m_Stats;
    stats.picturesEncoded = m_PicturesEncoded.load(std::memory_order_relaxed);
    return stats;
}

}  // namespace platform
