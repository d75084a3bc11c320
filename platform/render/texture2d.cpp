/*
 * Holds a picture's pixels, fills them from a render target through OpenGL and turns them into PNG
 * bytes through libpng. ReadPixels clips the rectangle, reads it into m_Scratch and copies it row
 * by row into m_Pixels, reversing the row order on the way. EncodeToPNG hands m_Pixels to
 * EncodeRows, whose output reaches the caller's vector through the sink callbacks. Both paths
 * count on tightly packed rows and on m_Pixels matching the width, height and format.
 */
#include "platform/render/texture2d.h"

#include "platform/render/gl_api.h"
#include <png.h>

#include <algorithm>
#include <csetjmp>
#include <cstring>

#include "platform/render/render_system.h"
#include "platform/render/screen_target.h"

namespace platform {
namespace {

// Level 3 of zlib: a 2560x1440 capture encodes about three times faster than
// at the default level for files a few per cent larger.
constexpr int c_PngCompressionLevel = 3;

// Does not own the vector; libpng carries the sink's address as its io pointer and WriteToSink
// gets it back from there.
struct PngSink {
    std::vector<std::uint8_t>* out;
};

void WriteToSink(png_structp png, png_bytep data, png_size_t length) {
    auto* sink = static_cast<PngSink*>(png_get_io_ptr(png));
    sink->out->insert(sink->out->end(), data, data + length);
}

// Given a null flush function, libpng falls back to its stdio one, which takes the io pointer for
// a FILE*; hence this empty one.
void FlushSink(png_structp) {}

// libpng reports errors by longjmp; this keeps no C++ object with a
// destructor between the setjmp and the calls that may jump.
bool EncodeRows(const std::uint8_t* pixels, int width, int height, int channels, PngSink& sink) {
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    if (!png) return false;
    png_infop info = png_create_info_struct(png);
    if (!info) {
        png_destroy_write_struct(&png, nullptr);
        return false;
    }
    // setjmp returns 0 when first called; an error in a later libpng call comes back here with a
    // nonzero value, and both structs are released. png and info are set before this point and not
    // reassigned until then, so their values hold after the jump.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return false;
    }
    png_set_write_fn(png, &sink, &WriteToSink, &FlushSink);
    png_set_compression_level(png, c_PngCompressionLevel);
    png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8,
                 channels == 3 ? PNG_COLOR_TYPE_RGB : PNG_COLOR_TYPE_RGBA, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    const std::size_t row = static_cast<std::size_t>(width) * static_cast<std::size_t>(channels);
    for (int y = 0; y < height; ++y)
        png_write_row(png, pixels + static_cast<std::size_t>(y) * row);
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    return true;
}

}  // namespace

// Negative sizes become 0. The buffer's size is computed from the clamped members, so m_Width and
// m_Height must stay declared before m_Pixels.
Texture2D::Texture2D(int width, int height, PixelFormat format)
    : m_Width(std::max(width, 0)),
      m_Height(std::max(height, 0)),
      m_Format(format),
      m_Pixels(static_cast<std::size_t>(m_Width) * static_cast<std::size_t>(m_Height) *
                   static_cast<std::size_t>(BytesPerPixel(format)),
               0) {}

bool Texture2D::SetPixels(std::vector<std::uint8_t> pixels) {
    // ReadPixels and EncodeRows index the buffer by width and height without checking its length,
    // so a different length must not get in.
    if (pixels.size() != m_Pixels.size()) return false;
    m_Pixels = std::move(pixels);
    return true;
}

bool Texture2D::ReadPixels(const RectInt& source, int destX, int destY) {
    const RenderSystem* system = RenderSystem::Current();
    if (!system || !system->IsReady()) return false;
    const RenderTarget* target = RenderTarget::Active();
    if (!target) target = system->Screen();
    if (!target || !target->IsReady()) return false;

    // The rectangle that lies inside the target and, moved, inside this picture.
    int x0 = std::max({source.x, 0, source.x - destX});
    // With source.x 10, width 100, destX -5 and a picture 50 wide, x0 is 15 and x1 is at most 65:
    // the five columns that would land left of the picture are dropped.
    int y0 = std::max({source.y, 0, source.y - destY});
    int x1 = std::min({source.x + source.width, target->Width(), source.x + (m_Width - destX)});
    int y1 = std::min({source.y + source.height, target->Height(), source.y + (m_Height - destY)});
    // An empty overlap is a success that copies nothing.
    if (x1 <= x0 || y1 <= y0) return true;
    const int w = x1 - x0, h = y1 - y0;
    const int channels = BytesPerPixel(m_Format);
    const std::size_t row = static_cast<std::size_t>(w) * static_cast<std::size_t>(channels);
    m_Scratch.resize(row * static_cast<std::size_t>(h));

    GLint previous = 0;
    glGetIntegerv(GL_READ_FRAMEBUFFER_BINDING, &previous);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, target->Framebuffer());
    // The default alignment of 4 would pad rows: 5 RGB pixels take 15 bytes but would be stored 16
    // apart, overrunning m_Scratch.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    // GL counts rows from the bottom.
    glReadPixels(x0, target->Height() - y1, w, h, m_Format == PixelFormat::RGB8 ? GL_RGB : GL_RGBA,
                 GL_UNSIGNED_BYTE, m_Scratch.data());
    // Puts back the caller's read binding, so reading in the middle of a pass does not redirect
    // later reads.
    glBindFramebuffer(GL_READ_FRAMEBUFFER, static_cast<GLuint>(previous));

    const std::size_t pictureRow = static_cast<std::size_t>(m_Width) * static_cast<std::size_t>(channels);
    for (int r = 0; r < h; ++r) {
        // The scratch buffer starts with the lowest row, so for h = 3 the picture's first row
        // comes from scratch row 2.
        const std::uint8_t* from = m_Scratch.data() + static_cast<std::size_t>(h - 1 - r) * row;
        // Rows clipped off the top of the source move the destination down by the same number.
        const int y = destY + (y0 - source.y) + r;
        const int x = destX + (x0 - source.x);
        std::memcpy(m_Pixels.data() + static_cast<std::size_t>(y) * pictureRow +
                        static_cast<std::size_t>(x) * static_cast<std::size_t>(channels),
                    from, row);
    }
    return true;
}

bool Texture2D::EncodeToPNG(std::vector<std::uint8_t>& out) const {
    out.clear();
    if (m_Width == 0 || m_Height == 0) return false;
    PngSink sink{&out};
    if (!EncodeRows(m_Pixels.data(), m_Width, m_Height, BytesPerPixel(m_Format), sink)) {
        // A failure midway may leave part of a file in the vector.
        out.clear();
        return false;
    }
    return true;
}

}  // namespace platform
