// es-mix-check WAV [limits]: the loudness of a recorded mix (--audio-out), as
// EBU R 128 measures it (libebur128), and the stretches of digital silence.
//
// Prints one line per figure:
//   integrated_lufs    the whole file's integrated loudness
//   loudness_range_lu  its loudness range
//   true_peak_dbtp     the highest true peak (4 times oversampled) of either channel
//   sample_peak_dbfs   the highest sample
//   longest_silence_s  the longest run of digital silence (every sample below 2^-20), and where it starts
//
// With limits it checks them and exits 1 naming what failed:
//   --integrated LUFS --tolerance LU   integrated loudness within LUFS +- LU
//   --true-peak DBTP                    true peak at or under DBTP
//   --max-silence SECONDS               no stretch of silence as long as SECONDS
// A file that is not a 32-bit float WAV of one or two channels exits 2.
#include <ebur128.h>
#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace {

struct Wav {
    int channels = 0;
    unsigned rate = 0;
    std::vector<float> samples;
};

std::uint32_t U32(const unsigned char* p) {
    return p[0] | p[1] << 8 | p[2] << 16 | static_cast<std::uint32_t>(p[3]) << 24;
}

std::optional<Wav> Read(const std::string& path, std::string& error) {
    std::ifstream in(path, std::ios::binary);
    std::vector<unsigned char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (bytes.size() < 12 || std::memcmp(bytes.data(), "RIFF", 4) != 0 ||
        std::memcmp(&bytes[8], "WAVE", 4) != 0) {
        error = "not a RIFF WAVE file";
        return std::nullopt;
    }
    Wav wav;
    bool format = false;
    for (std::size_t at = 12; at + 8 <= bytes.size();) {
        const std::uint32_t size = U32(&bytes[at + 4]);
        const unsigned char* body = &bytes[at + 8];
        const std::size_t left = bytes.size() - at - 8;
        if (std::memcmp(&bytes[at], "fmt ", 4) == 0 && left >= 16) {
            const unsigned tag = body[0] | body[1] << 8;
            wav.channels = body[2] | body[3] << 8;
            wav.rate = U32(body + 4);
            const unsigned bits = body[14] | body[15] << 8;
            if (tag != 3 || bits != 32 || wav.channels < 1 || wav.channels > 2) {
                error = fmt::format(
                    "format {} with {} bits and {} channels: expected 32-bit float, 1 or 2 channels", tag,
                    bits, wav.channels);
                return std::nullopt;
            }
            format = true;
        } else if (std::memcmp(&bytes[at], "data", 4) == 0 && format) {
            // A stream's size says "to the end".
            const std::size_t n = std::min<std::size_t>(size, left) / sizeof(float);
            wav.samples.resize(n);
            std::memcpy(wav.samples.data(), body, n * sizeof(float));
            return wav;
        }
        at += 8 + size + (size & 1);
    }
    error = "no format and data chunks";
    return std::nullopt;
}

double Db(double gain) {
    return gain > 0 ? 20.0 * std::log10(gain) : -std::numeric_limits<double>::infinity();
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr,
                     "usage: es-mix-check WAV [--integrated LUFS --tolerance LU] [--true-peak DBTP] "
                     "[--max-silence SECONDS]\n");
        return 2;
    }
    std::optional<double> integrated, tolerance, truePeakLimit, maxSilence;
    for (int i = 2; i + 1 < argc; i += 2) {
        const std::string flag = argv[i];
        const double value = std::stod(argv[i + 1]);
        if (flag == "--integrated")
            integrated = value;
        else if (flag == "--tolerance")
            tolerance = value;
        else if (flag == "--true-peak")
            truePeakLimit = value;
        else if (flag == "--max-silence")
            maxSilence = value;
        else {
            std::fprintf(stderr, "es-mix-check: unknown flag %s\n", flag.c_str());
            return 2;
        }
    }
    std::string error;
    const std::optional<Wav> wav = Read(argv[1], error);
    if (!wav) {
        std::fprintf(stderr, "es-mix-check: %s: %s\n", argv[1], error.c_str());
        return 2;
    }
    const std::size_t frames = wav->samples.size() / static_cast<std::size_t>(wav->channels);
    const std::unique_ptr<ebur128_state, void (*)(ebur128_state*)> state(
        ebur128_init(static_cast<unsigned>(wav->channels), wav->rate,
                     EBUR128_MODE_I | EBUR128_MODE_LRA | EBUR128_MODE_TRUE_PEAK),
        [](ebur128_state* s) { ebur128_destroy(&s); });
    ebur128_add_frames_float(state.get(), wav->samples.data(), frames);
    double lufs = 0, range = 0, truePeak = 0, samplePeak = 0;
    ebur128_loudness_global(state.get(), &lufs);
    ebur128_loudness_range(state.get(), &range);
    for (unsigned c = 0; c < static_cast<unsigned>(wav->channels); ++c) {
        double peak = 0;
        ebur128_true_peak(state.get(), c, &peak);
        truePeak = std::max(truePeak, peak);
        ebur128_sample_peak(state.get(), c, &peak);
        samplePeak = std::max(samplePeak, peak);
    }
    // Digital silence: a frame in which every channel lies below 2^-20 (-120 dBFS).
    constexpr float c_Silent = 1.0f / (1 << 20);
    std::size_t longest = 0, longestAt = 0, run = 0;
    for (std::size_t f = 0; f < frames; ++f) {
        bool silent = true;
        for (int c = 0; c < wav->channels; ++c)
            silent =
                silent &&
                std::abs(
                    wav->samples[f * static_cast<std::size_t>(wav->channels) + static_cast<std::size_t>(c)]) <
                    c_Silent;
        run = silent ? run + 1 : 0;
        if (run > longest) {
            longest = run;
            longestAt = f + 1 - run;
        }
    }
    const double silence = static_cast<double>(longest) / wav->rate;
    fmt::print(
        "duration_s {:.2f}\nintegrated_lufs {:.2f}\nloudness_range_lu {:.2f}\ntrue_peak_dbtp {:.2f}\n"
        "sample_peak_dbfs {:.2f}\nlongest_silence_s {:.2f} at {:.2f}\n",
        static_cast<double>(frames) / wav->rate, lufs, range, Db(truePeak), Db(samplePeak), silence,
        static_cast<double>(longestAt) / wav->rate);

    int failed = 0;
    if (integrated && std::abs(lufs - *integrated) > tolerance.value_or(1.0)) {
        std::fprintf(stderr, "es-mix-check: integrated loudness %.2f LUFS is not within %.1f LU of %.1f\n",
                     lufs, tolerance.value_or(1.0), *integrated);
        failed = 1;
    }
    if (truePeakLimit && Db(truePeak) > *truePeakLimit) {
        std::fprintf(stderr, "es-mix-check: true peak %.2f dBTP is over %.1f\n", Db(truePeak),
                     *truePeakLimit);
        failed = 1;
    }
    if (maxSilence && silence >= *maxSilence) {
        std::fprintf(stderr, "es-mix-check: %.2f s of digital silence from %.2f s\n", silence,
                     static_cast<double>(longestAt) / wav->rate);
        failed = 1;
    }
    return failed;
}
