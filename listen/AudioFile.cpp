// SPDX-FileCopyrightText: 2026 The MIDI authors
// SPDX-License-Identifier: GPL-3.0-or-later
#include "AudioFile.h"

#include "SharedLibrary.h"

#include <sndfile.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <memory>
#include <numbers>

namespace {

// libsndfile, opened when a recording is first read.
struct CSndfileApi {
    // This has to stay the first member: members are initialised in order of declaration and each
    // pointer below is looked up through it. The pointer types come from the declarations in
    // sndfile.h, so calls are checked as if the library were linked directly.
    CSharedLibrary library{MIDI_SNDFILE_SONAME};
    decltype(&sf_open_fd) open_fd = library.Function<decltype(&sf_open_fd)>("sf_open_fd");
    decltype(&sf_open_virtual) open_virtual = library.Function<decltype(&sf_open_virtual)>("sf_open_virtual");
    decltype(&sf_readf_float) readf_float = library.Function<decltype(&sf_readf_float)>("sf_readf_float");
    decltype(&sf_error) error = library.Function<decltype(&sf_error)>("sf_error");
    decltype(&sf_strerror) strerror = library.Function<decltype(&sf_strerror)>("sf_strerror");
    decltype(&sf_close) close = library.Function<decltype(&sf_close)>("sf_close");
};

const CSndfileApi& Sndfile()
{
    return OpenedLibrary<CSndfileApi>("recordings cannot be read");
}

// Lets the smart pointer close the file on every way out, including when ReadOpen throws.
struct CCloseSndfile {
    void operator()(SNDFILE* p) const { Sndfile().close(p); }
};
using CSndfile = std::unique_ptr<SNDFILE, CCloseSndfile>;

std::string Duration(double dSeconds)
{
    // Rounding to whole seconds comes before the split, so that 59.6 s reads 1:00 and not 0:60;
    // 3725.4 s reads 1:02:05.
    const long nSeconds = std::lround(dSeconds);
    char text[64];
    if (nSeconds >= 3600)
        std::snprintf(text, sizeof text, "%ld:%02ld:%02ld", nSeconds / 3600, nSeconds / 60 % 60, nSeconds % 60);
    else
        std::snprintf(text, sizeof text, "%ld:%02ld", nSeconds / 60, nSeconds % 60);
    return text;
}

std::string TooLongText(const std::string& strName, double dSeconds, double dMaxSeconds)
{
    // A length of 0 stands for one that is not known, as when the limit is hit while reading; the
    // text then says "too long" in place of a time.
    return strName + ": the recording lasts " + (dSeconds > 0 ? Duration(dSeconds) : std::string("too long")) +
           "; at most " + Duration(dMaxSeconds) + " are taken (cut out the part with the tune)";
}

// Reads every frame of an open file, mixing the channels down.
CRecording ReadOpen(SNDFILE* pFile, const SF_INFO& info, const std::string& strName, double dMaxSeconds)
{
    if (info.channels <= 0 || info.samplerate <= 0)
        throw CAudioError(strName + ": the file gives no sample rate or channels");
    const double dRate = info.samplerate;
    // The limit in frames, not single samples: 600 s at 44,100 a second are 26,460,000 frames,
    // whatever the number of channels.
    const auto nMaxFrames = static_cast<sf_count_t>(dMaxSeconds * dRate);
    // SF_COUNT_MAX as the length means it is unknown, so such a file is not refused here; the
    // check in the loop bounds it.
    if (info.frames > nMaxFrames && info.frames != SF_COUNT_MAX)
        throw CAudioError(TooLongText(strName, static_cast<double>(info.frames) / dRate, dMaxSeconds));
    // Some formats say nothing true of their length: read until the limit.
    CRecording recording;
    recording.nRate = info.samplerate;
    const auto nChannels = static_cast<std::size_t>(info.channels);
    constexpr sf_count_t kBlockFrames = 8192;
    // Holds interleaved samples: channel c of frame f is at f * nChannels + c.
    std::vector<float> block(static_cast<std::size_t>(kBlockFrames) * nChannels);
    for (;;) {
        const sf_count_t nRead = Sndfile().readf_float(pFile, block.data(), kBlockFrames);
        // Both the end of the file and a read error end the loop; the error check after it tells
        // them apart.
        if (nRead <= 0)
            break;
        // Checked before the block is added, so the recording never grows past nMaxFrames even if
        // the header gave a shorter length.
        if (static_cast<sf_count_t>(recording.samples.size()) + nRead > nMaxFrames)
            throw CAudioError(TooLongText(strName, 0, dMaxSeconds));
        for (sf_count_t f = 0; f < nRead; ++f) {
            const float* frame = block.data() + static_cast<std::size_t>(f) * nChannels;
            float fSum = 0;
            for (std::size_t c = 0; c < nChannels; ++c)
                fSum += frame[c];
            // The mean rather than the sum keeps channels at full scale within range: 0.5 and -0.1
            // give 0.2.
            float fSample = fSum / static_cast<float>(nChannels);
            // Float files can hold NaN or infinity. This must come before the clamp, which would
            // let a NaN through.
            if (!std::isfinite(fSample))
                fSample = 0;
            recording.samples.push_back(std::clamp(fSample, -1.0f, 1.0f));
        }
    }
    if (Sndfile().error(pFile) != SF_ERR_NO_ERROR)
        throw CAudioError(strName + ": " + Sndfile().strerror(pFile));
    if (recording.samples.empty())
        throw CAudioError(strName + ": the file holds no sound");
    return recording;
}

// The file as libsndfile reads it, for a file in memory.
struct CMemory {
    // Only a view: the bytes must outlive the SNDFILE that reads them.
    std::string_view bytes;
    sf_count_t nAt = 0;
};

sf_count_t MemLength(void* p)
{
    return static_cast<sf_count_t>(static_cast<CMemory*>(p)->bytes.size());
}

sf_count_t MemSeek(sf_count_t nOffset, int nWhence, void* p)
{
    auto* m = static_cast<CMemory*>(p);
    const auto nSize = static_cast<sf_count_t>(m->bytes.size());
    sf_count_t nAt = nWhence == SEEK_SET ? nOffset : nWhence == SEEK_CUR ? m->nAt + nOffset : nSize + nOffset;
    // Keeps nAt between 0 and the size, which MemRead relies on for a count left that is never
    // negative.
    m->nAt = std::clamp<sf_count_t>(nAt, 0, nSize);
    return m->nAt;
}

sf_count_t MemRead(void* pTo, sf_count_t nCount, void* p)
{
    auto* m = static_cast<CMemory*>(p);
    const auto nLeft = static_cast<sf_count_t>(m->bytes.size()) - m->nAt;
    // A read past the end is cut short, and at the end gives 0.
    const sf_count_t n = std::clamp<sf_count_t>(nCount, 0, nLeft);
    std::memcpy(pTo, m->bytes.data() + m->nAt, static_cast<std::size_t>(n));
    m->nAt += n;
    return n;
}

sf_count_t MemWrite(const void*, sf_count_t, void*)
{
    return 0;
}

sf_count_t MemTell(void* p)
{
    return static_cast<CMemory*>(p)->nAt;
}

} // namespace

CRecording ReadAudioFile(const std::string& strPath, double dMaxSeconds)
{
    // The file's own reason first: libsndfile's text for a missing file
    // reads like one for a bad one.
    const int nFd = ::open(strPath.c_str(), O_RDONLY | O_CLOEXEC);
    struct stat st {};
    if (nFd < 0 || ::fstat(nFd, &st) != 0 || S_ISDIR(st.st_mode)) {
        // Opening a directory for reading succeeds, hence the separate test. The reason is kept
        // before close, which may change errno.
        const int nErrno = nFd < 0 ? errno : EISDIR;
        if (nFd >= 0)
            ::close(nFd);
        throw CAudioError(strPath + ": " + std::strerror(nErrno));
    }
    SF_INFO info{};
    // SF_TRUE hands the descriptor over to libsndfile, which closes it together with the file.
    CSndfile pFile(Sndfile().open_fd(nFd, SFM_READ, &info, SF_TRUE));
    // With no handle, strerror gives the reason the last open failed.
    if (!pFile)
        throw CAudioError(strPath + ": not an audio file that can be read (" + Sndfile().strerror(nullptr) + ")");
    return ReadOpen(pFile.get(), info, strPath, dMaxSeconds);
}

CRecording ReadAudioBytes(std::string_view bytes, const std::string& strName, double dMaxSeconds)
{
    SF_VIRTUAL_IO io{MemLength, MemSeek, MemRead, MemWrite, MemTell};
    // Declared before pFile and so destroyed after it: the callbacks use it as long as the file is
    // open.
    CMemory memory{bytes, 0};
    SF_INFO info{};
    CSndfile pFile(Sndfile().open_virtual(&io, SFM_READ, &info, &memory));
    if (!pFile)
        throw CAudioError(strName + ": not an audio file that can be read (" + Sndfile().strerror(nullptr) + ")");
    return ReadOpen(pFile.get(), info, strName, dMaxSeconds);
}

CRecording Downsampled(const CRecording& recording)
{
    constexpr int kLeastRate = 16000;
    // Whole division keeps the new rate at 16,000 or above: 48,000 gives 3 and 16,000, 44,100
    // gives 2 and 22,050.
    const int nFactor = recording.nRate / kLeastRate;
    if (nFactor < 2)
        return recording;
    // A windowed-sinc low-pass below the new Nyquist frequency, then every
    // nFactor-th sample.
    constexpr int kHalfTaps = 24;
    // In cycles per input sample, where the new Nyquist frequency is 0.5 / nFactor. From 48,000
    // the cutoff is 7,200 Hz against 8,000, which leaves room for the filter's gradual slope.
    const double dCutoff = 0.45 / nFactor;
    std::vector<float> taps(2 * kHalfTaps + 1);
    double dSum = 0;
    for (int i = -kHalfTaps; i <= kHalfTaps; ++i) {
        const double x = 2 * std::numbers::pi * dCutoff * i;
        const double dSinc = i == 0 ? 1.0 : std::sin(x) / x;
        // A Hamming window, 1 in the middle and 0.08 at both ends, which softens the cut of the
        // endless sinc to 49 taps.
        const double dWindow = 0.54 + 0.46 * std::cos(std::numbers::pi * i / kHalfTaps);
        taps[static_cast<std::size_t>(i + kHalfTaps)] = static_cast<float>(dSinc * dWindow);
        dSum += dSinc * dWindow;
    }
    // Taps that sum to 1 leave the level of low frequencies unchanged.
    for (float& t : taps)
        t = static_cast<float>(t / dSum);
    CRecording out;
    out.nRate = recording.nRate / nFactor;
    const auto n = static_cast<long>(recording.samples.size());
    out.samples.reserve(static_cast<std::size_t>(n / nFactor + 1));
    for (long i = 0; i < n; i += nFactor) {
        float fAcc = 0;
        for (int k = -kHalfTaps; k <= kHalfTaps; ++k) {
            const long j = i + k;
            // Samples beyond either end count as silence.
            if (j >= 0 && j < n)
                fAcc += taps[static_cast<std::size_t>(k + kHalfTaps)] * recording.samples[static_cast<std::size_t>(j)];
        }
        out.samples.push_back(fAcc);
    }
    return out;
}
