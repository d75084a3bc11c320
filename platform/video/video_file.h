// The file a video is written to, keeping room for the container's end.
//
// A container is whole only once its end is written (the index, the sizes
// patched into its start), so a disk that fills must not take the bytes
// that end needs. A regular file keeps space reserved beyond what is
// written (fallocate without changing the file's size), at least the
// headroom ahead. When the reservation cannot grow (the disk or a quota is
// full, the next step would pass the process's file size limit) the file
// says it is Full while the reserved room still holds what the encoders
// have in hand and the container's end; the writer then stops taking
// pictures and finishes the file. Where the file system cannot reserve,
// its free space is asked instead. Close gives back what was reserved and
// not used.
//
// A FIFO or a device is a stream: written in order and never sought; a
// write that fails is the end of it. Writes go out at once (no buffer of
// this class), so what was written survives a killed process.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace platform {

class VideoFile {
public:
    VideoFile() = default;
    ~VideoFile();
    VideoFile(const VideoFile&) = delete;
    VideoFile& operator=(const VideoFile&) = delete;

    // Creates `path` (a regular file is truncated) for writing; false with
    // `error` set.
    bool Open(const std::string& path, std::string& error);
    bool IsOpen() const { return m_Fd >= 0; }
    bool IsStream() const { return m_Stream; }
    const std::string& Path() const { return m_Path; }

    // How much room is kept ahead of the end: what the encoders and the
    // container may still write once the file is full.
    void SetHeadroom(std::size_t bytes) { m_Headroom = bytes; }
    std::size_t Headroom() const { return m_Headroom; }

    // At the current position; false when it failed (Error says why).
    bool Write(const std::uint8_t* data, std::size_t size);
    // As lseek (SEEK_SET, SEEK_CUR, SEEK_END); -1 for a stream.
    std::int64_t Seek(std::int64_t offset, int whence);
    std::int64_t Size() const { return m_End; }

    // No more room can be reserved: finish the file within the headroom.
    bool Full() const { return m_Full; }
    // The first failure ("No space left on device"), empty while none.
    const std::string& Error() const { return m_Error; }

    // Gives back the unused reservation and closes; false with Error set
    // when the last of it could not be written.
    bool Close();

private:
    void Reserve();

    int m_Fd = -1;
    std::string m_Path;
    bool m_Stream = false;
    bool m_CanReserve = true;
    std::size_t m_Headroom = 1 << 20;
    std::int64_t m_Position = 0;
    std::int64_t m_End = 0;
    std::int64_t m_Reserved = 0;
    bool m_Full = false;
    std::string m_Error;
};

}  // namespace platform
