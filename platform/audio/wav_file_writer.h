// A sink that writes what the mixer renders to a WAV file: interleaved
// stereo, 32-bit IEEE float, at the output's rate (48 kHz in the game).
//
// A regular file gets the sizes of its RIFF, fact and data chunks written
// when it is closed, so it is a complete WAV file then; a stream (a pipe, a
// FIFO, /dev/null) cannot be rewound, so its header carries the largest
// sizes, which readers take as "up to the end of the stream". The file is
// opened once and written through a buffer of its own, so a game frame's
// write allocates nothing.
//
// WAV counts bytes in 32 bits: past about 3 hours of stereo float the file
// is full, and what comes after is not written (a warning, and the writer
// counts as failed). A write that fails (a full disk) is a warning naming
// the file; nothing more is written and Failed() says so, so that the run
// can report an output that is not whole.
#pragma once

#include <cstdint>
#include <cstdio>
#include <memory>
#include <span>
#include <string>

#include "platform/audio/audio_output.h"

namespace platform {

class WavFileWriter : public AudioOutput::Sink {
public:
    static constexpr int c_Channels = 2;
    static constexpr int c_BytesPerSample = 4;
    // RIFF and WAVE, the fmt chunk of a float format (18 bytes), the fact
    // chunk, and the data chunk's own header.
    static constexpr std::uint32_t c_HeaderBytes = 12 + 8 + 18 + 8 + 4 + 8;

    WavFileWriter() = default;
    ~WavFileWriter() override;
    WavFileWriter(const WavFileWriter&) = delete;
    WavFileWriter& operator=(const WavFileWriter&) = delete;

    // Creates or truncates `path` and writes the header. False with `error`
    // set (naming the file) when it cannot be opened or written.
    bool Open(const std::string& path, int sampleRate, std::string& error);
    bool IsOpen() const { return m_File != nullptr; }

    void Write(std::span<const float> stereoInterleaved) override;

    // Completes the header of a regular file and closes it. False when
    // anything failed along the way (see Error()).
    bool Close();

    bool Failed() const { return !m_Error.empty(); }
    // What went wrong, naming the file; empty while all is well.
    const std::string& Error() const { return m_Error; }
    std::uint64_t FramesWritten() const { return m_Frames; }
    const std::string& Path() const { return m_Path; }

private:
    bool WriteHeader(std::uint32_t dataBytes);
    void Fail(std::string message);

    std::FILE* m_File = nullptr;
    std::string m_Path;
    bool m_Seekable = false;
    int m_SampleRate = 0;
    std::uint64_t m_Frames = 0;
    std::string m_Error;
    std::unique_ptr<char[]> m_Buffer;
};

}  // namespace platform
