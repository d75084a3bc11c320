/*
 * Writes interleaved float frames to a WAV file or stream. Open writes a provisional header, Write
 * appends frames and counts them, and Close returns to the start of a regular file to fill in the
 * real sizes. Once Failed() is true, Write drops what it is given, but Close still closes the
 * file.
 */
#include "platform/audio/wav_file_writer.h"

#include <fmt/format.h>
#include <sys/stat.h>

#include <bit>
#include <cerrno>
#include <cstring>

#include "platform/core/log.h"

namespace platform {
namespace {

static_assert(std::endian::native == std::endian::little, "samples are written as they lie in memory");

constexpr std::size_t c_BufferBytes = 1 << 16;
constexpr std::uint16_t c_FormatFloat = 3;  // WAVE_FORMAT_IEEE_FLOAT
constexpr std::uint32_t c_FrameBytes = WavFileWriter::c_Channels * WavFileWriter::c_BytesPerSample;
// The RIFF size counts everything after its own 8 bytes and must fit 32 bits.
constexpr std::uint64_t c_MaxDataBytes =
    (0xFFFFFFFFull - (WavFileWriter::c_HeaderBytes - 8)) / c_FrameBytes * c_FrameBytes;

void Put16(unsigned char*& p, std::uint16_t v) {
    *p++ = static_cast<unsigned char>(v);
    *p++ = static_cast<unsigned char>(v >> 8);
}
// Low half first, as WAV is little-endian: 0x12345678 becomes 78 56 34 12.
void Put32(unsigned char*& p, std::uint32_t v) {
    Put16(p, static_cast<std::uint16_t>(v));
    Put16(p, static_cast<std::uint16_t>(v >> 16));
}
// The array of five is four letters and the terminator, which is not written; a tag of another
// length does not compile.
void PutTag(unsigned char*& p, const char (&tag)[5]) {
    std::memcpy(p, tag, 4);
    p += 4;
}

}  // namespace

WavFileWriter::~WavFileWriter() {
    // The result is lost here, so a caller that needs it must call Close itself.
    Close();
}

bool WavFileWriter::Open(const std::string& path, int sampleRate, std::string& error) {
    // Finishes an earlier file while its path and frame count are still in place.
    Close();
    m_Path = path;
    m_SampleRate = sampleRate;
    m_Frames = 0;
    m_Error.clear();
    m_File = std::fopen(path.c_str(), "wb");
    if (!m_File) {
        error = fmt::format("cannot write the audio output {}: {}", path, std::strerror(errno));
        return false;
    }
    struct stat info {};
    // A pipe or terminal cannot be rewound, so its first header has to stand.
    m_Seekable = ::fstat(::fileno(m_File), &info) == 0 && S_ISREG(info.st_mode);
    m_Buffer = std::make_unique<char[]>(c_BufferBytes);
    // Must come before the first write to the stream, which uses this memory until fclose.
    std::setvbuf(m_File, m_Buffer.get(), _IOFBF, c_BufferBytes);
    // A stream's header stands for "as long as the stream goes on".
    // Written through the buffer: a file that takes no bytes (a full disk)
    // fails with the first block of sound, as a clean end of the run.
    if (!WriteHeader(m_Seekable ? 0 : static_cast<std::uint32_t>(c_MaxDataBytes))) {
        error = fmt::format("cannot write the audio output {}: {}", path, std::strerror(errno));
        std::fclose(m_File);
        m_File = nullptr;
        return false;
    }
    return true;
}

// Open and Close both call this; the length is the same each time, so the second header replaces
// the first without touching the samples.
bool WavFileWriter::WriteHeader(std::uint32_t dataBytes) {
    unsigned char header[c_HeaderBytes];
    unsigned char* p = header;
    PutTag(p, "RIFF");
    Put32(p, c_HeaderBytes - 8 + dataBytes);
    PutTag(p, "WAVE");
    PutTag(p, "fmt ");
    Put32(p, 18);
    Put16(p, c_FormatFloat);
    Put16(p, c_Channels);
    Put32(p, static_cast<std::uint32_t>(m_SampleRate));
    Put32(p, static_cast<std::uint32_t>(m_SampleRate) * c_FrameBytes);
    Put16(p, static_cast<std::uint16_t>(c_FrameBytes));
    Put16(p, 8 * c_BytesPerSample);
    Put16(p, 0);  // no extension
    // Formats other than integer PCM carry the number of frames in a fact chunk.
    PutTag(p, "fact");
    Put32(p, 4);
    Put32(p, dataBytes / c_FrameBytes);
    PutTag(p, "data");
    Put32(p, dataBytes);
    return std::fwrite(header, 1, sizeof header, m_File) == sizeof header;
}

void WavFileWriter::Fail(std::string message) {
    m_Error = std::move(message);
    Log::Warning(m_Error);
}

void WavFileWriter::Write(std::span<const float> stereoInterleaved) {
    if (!m_File || Failed()) return;
    std::size_t frames = stereoInterleaved.size() / c_Channels;
    // Cannot wrap below zero, because each block is cut to the room left before it is counted.
    const std::uint64_t room = (c_MaxDataBytes - m_Frames * c_FrameBytes) / c_FrameBytes;
    const bool full = frames > room;
    if (full) frames = static_cast<std::size_t>(room);
    // A block that fails is not added to m_Frames, so Close leaves it out of the sizes in the
    // header.
    if (std::fwrite(stereoInterleaved.data(), c_FrameBytes, frames, m_File) != frames) {
        Fail(fmt::format("cannot write the audio output {}: {}; the rest of the run is not in it", m_Path,
                         std::strerror(errno)));
        return;
    }
    m_Frames += frames;
    if (full)
        Fail(
            fmt::format("the audio output {} is full (a WAV file holds at most 4 GiB); the rest of the run "
                        "is not in it",
                        m_Path));
}

bool WavFileWriter::Close() {
    // A repeated Close reports the same outcome again until Open clears the error.
    if (!m_File) return !Failed();
    // Pushes out buffered sound first, so a failure there leaves the header alone.
    bool ok = std::fflush(m_File) == 0;
    if (ok && m_Seekable) {
        ok = std::fseek(m_File, 0, SEEK_SET) == 0 &&
             WriteHeader(static_cast<std::uint32_t>(m_Frames * c_FrameBytes)) && std::fflush(m_File) == 0;
    }
    if (std::fclose(m_File) != 0) ok = false;
    m_File = nullptr;
    // Keeps the message of an earlier failure, which is nearer the cause.
    if (!ok && !Failed())
        Fail(fmt::format("cannot write the audio output {}: {}", m_Path, std::strerror(errno)));
    // Only after fclose, which may still write from this buffer.
    m_Buffer.reset();
    return !Failed();
}

}  // namespace platform
