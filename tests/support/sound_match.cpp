// How well two recordings of the same sound agree: es_sound_match A B
// [MAX_LAG] reads two files of raw interleaved stereo 32-bit floats (as
// `ffmpeg -f f32le -ac 2` writes them), finds the lag of B against A (in
// frames, within MAX_LAG, default 4800) where their mono mixes correlate
// best, and prints "lag N correlation C frames_a FA frames_b FB", C being
// the normalised cross-correlation over the whole overlap at that lag.
// The lag is searched on the loudest second of A, which keeps the search
// cheap however long the files.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <vector>

namespace {

std::vector<float> ReadMono(const char* path) {
    std::ifstream in(path, std::ios::binary);
    std::vector<char> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    const std::size_t frames = bytes.size() / (2 * sizeof(float));
    std::vector<float> stereo(frames * 2);
    std::copy_n(bytes.data(), frames * 2 * sizeof(float), reinterpret_cast<char*>(stereo.data()));
    std::vector<float> mono(frames);
    for (std::size_t i = 0; i < frames; ++i)
        mono[i] = 0.5f * (stereo[2 * i] + stereo[2 * i + 1]);
    return mono;
}

// Normalised correlation of a[i] and b[i + lag] for i in [from, to).
double Correlation(const std::vector<float>& a, const std::vector<float>& b, long lag, long from, long to) {
    double ab = 0, aa = 0, bb = 0;
    for (long i = std::max({from, -lag, 0L}); i < to && i < static_cast<long>(a.size()) &&
                                              i + lag < static_cast<long>(b.size());
         ++i) {
        const double x = a[static_cast<std::size_t>(i)], y = b[static_cast<std::size_t>(i + lag)];
        ab += x * y;
        aa += x * x;
        bb += y * y;
    }
    return aa > 0 && bb > 0 ? ab / std::sqrt(aa * bb) : 0.0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: %s A.f32 B.f32 [MAX_LAG]\n", argv[0]);
        return 2;
    }
    const std::vector<float> a = ReadMono(argv[1]);
    const std::vector<float> b = ReadMono(argv[2]);
    const long maxLag = argc > 3 ? std::atol(argv[3]) : 4800;
    const long window = 48000;
    // The loudest second of A.
    long loudest = 0;
    double best = -1;
    for (long start = 0; start + window <= static_cast<long>(a.size()); start += window / 4) {
        double energy = 0;
        for (long i = start; i < start + window; ++i)
            energy += a[static_cast<std::size_t>(i)] * a[static_cast<std::size_t>(i)];
        if (energy > best) {
            best = energy;
            loudest = start;
        }
    }
    long bestLag = 0;
    double bestCorrelation = -2;
    for (long lag = -maxLag; lag <= maxLag; ++lag) {
        const double c = Correlation(a, b, lag, loudest, loudest + window);
        if (c > bestCorrelation) {
            bestCorrelation = c;
            bestLag = lag;
        }
    }
    std::printf("lag %ld correlation %.4f frames_a %zu frames_b %zu\n", bestLag,
                Correlation(a, b, bestLag, 0, static_cast<long>(a.size())), a.size(), b.size());
    return 0;
}
