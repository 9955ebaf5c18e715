/*
 * Decodes a whole MP3, from a file path or from bytes in memory, into 16-bit interleaved stereo
 * PCM with mpg123. Both entry points build a Handle, which sets up the decoder once per process
 * and limits its output to signed 16-bit stereo at the standard MPEG rates. They then attach the
 * input (a path, or a MemoryReader through replacement read and seek callbacks) and call
 * decodeAll, which scans, checks the format, reads to the end and reports failures through the
 * optional error string.
 */
#include "sound/Mp3Decoder.h"

#include <mpg123.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <mutex>

namespace corvane {

namespace {

// Writes only when the caller passed an error pointer, so every failure path can call it with
// nullptr.
void setError(std::string* error, const std::string& text)
{
    if (error)
        *error = text;
}

// One decoder handle set up for gapless 16-bit stereo output.
struct Handle {
    mpg123_handle* mh = nullptr;

    bool open(std::string* error)
    {
        // call_once keeps mpg123_init to a single run even when several threads open decoders at
        // the same time.
        static std::once_flag once;
        std::call_once(once, [] { mpg123_init(); });
        int err = MPG123_OK;
        mh = mpg123_new(nullptr, &err);
        if (!mh) {
            setError(error, std::string("mpg123: ") + mpg123_plain_strerror(err));
            return false;
        }
        // Gapless drops the encoder's delay and padding, force-stereo turns mono into two equal
        // channels, and quiet keeps mpg123 from printing messages.
        mpg123_param(mh, MPG123_FLAGS, MPG123_GAPLESS | MPG123_FORCE_STEREO | MPG123_QUIET | MPG123_NO_RESYNC, 0.0);
        // Clearing every format first and then allowing only stereo signed 16 at these nine rates
        // means getformat can report no other layout.
        mpg123_format_none(mh);
        for (long rate : {8000L, 11025L, 12000L, 16000L, 22050L, 24000L, 32000L, 44100L, 48000L})
            mpg123_format(mh, rate, MPG123_STEREO, MPG123_ENC_SIGNED_16);
        return true;
    }

    bool decodeAll(PcmBuffer& out, std::string* error)
    {
        // The scan reads the whole stream so that the length is exact.
        if (mpg123_scan(mh) != MPG123_OK) {
            setError(error, std::string("cannot scan: ") + mpg123_strerror(mh));
            return false;
        }
        // Any other channel count or encoding, or a failed getformat, is treated as input that is
        // not MPEG audio.
        long rate = 0;
        int channels = 0, encoding = 0;
        if (mpg123_getformat(mh, &rate, &channels, &encoding) != MPG123_OK || channels != 2 ||
            encoding != MPG123_ENC_SIGNED_16) {
            setError(error, "not an MPEG audio stream");
            return false;
        }
        out.rate = static_cast<int>(rate);
        long delay = -1;
        double unused = 0.0;
        // The flag is set only when mpg123 reports a known, non-negative encoder delay, which is
        // what the info tag provides.
        out.gapless = mpg123_getstate(mh, MPG123_ENC_DELAY, &delay, &unused) == MPG123_OK && delay >= 0;
        out.samples.clear();
        // mpg123_length counts frames per channel, so two int16 values are reserved for each; a
        // length of zero or below skips the reserve.
        off_t length = mpg123_length(mh);
        if (length > 0)
            out.samples.reserve(static_cast<size_t>(length) * 2);
        unsigned char buffer[16384];
        for (;;) {
            size_t done = 0;
            int rc = mpg123_read(mh, buffer, sizeof buffer, &done);
            size_t oldSize = out.samples.size();
            // Each sample is two bytes, so done/2 new samples hold exactly done - done%2 bytes; an
            // odd trailing byte is dropped.
            out.samples.resize(oldSize + done / 2);
            std::memcpy(out.samples.data() + oldSize, buffer, done - done % 2);
            // The bytes of the last read are appended before the return code is checked, so the
            // final partial buffer is kept.
            if (rc == MPG123_DONE)
                break;
            if (rc == MPG123_NEW_FORMAT)
                continue;
            if (rc != MPG123_OK) {
                setError(error, std::string("decode error: ") + mpg123_strerror(mh));
                return false;
            }
        }
        if (out.samples.empty()) {
            setError(error, "no audio frames");
            return false;
        }
        // Clears the lowest bit of the count so that a stray left sample without its right one is
        // dropped, e.g. 9 samples become 8 (4 frames).
        out.samples.resize(out.samples.size() & ~size_t(1));
        return true;
    }

    ~Handle()
    {
        // close comes before delete, and neither runs when mpg123_new failed and mh is still null.
        if (mh) {
            mpg123_close(mh);
            mpg123_delete(mh);
        }
    }
};

// Seekable reader over bytes in memory, so that the scan works as on files.
struct MemoryReader {
    const unsigned char* data;
    size_t size;
    size_t pos;

    static ssize_t read(void* self, void* buffer, size_t count)
    {
        auto* r = static_cast<MemoryReader*>(self);
        // Clamps the request to the bytes left, so a read at the end returns 0, which mpg123 takes
        // as end of input.
        size_t n = count < r->size - r->pos ? count : r->size - r->pos;
        std::memcpy(buffer, r->data + r->pos, n);
        r->pos += n;
        return static_cast<ssize_t>(n);
    }
    static off_t seek(void* self, off_t offset, int whence)
    {
        auto* r = static_cast<MemoryReader*>(self);
        // Resolves the seek origin: 0 for SEEK_SET, the current position for SEEK_CUR, the size
        // for SEEK_END.
        long long base = whence == SEEK_SET ? 0 : whence == SEEK_CUR ? static_cast<long long>(r->pos)
                                                                    : static_cast<long long>(r->size);
        long long target = base + offset;
        // Targets before the start or past the end fail with -1 and leave pos unchanged, so pos
        // stays within 0..size.
        if (target < 0 || target > static_cast<long long>(r->size))
            return -1;
        r->pos = static_cast<size_t>(target);
        return static_cast<off_t>(target);
    }
};

} // namespace

bool decodeMp3File(const std::string& path, PcmBuffer& out, std::string* error)
{
    // mpg123 reports a missing file only as an access error; say which.
    if (FILE* f = std::fopen(path.c_str(), "rb")) {
        std::fclose(f);
    } else {
        setError(error, std::strerror(errno));
        return false;
    }
    Handle h;
    if (!h.open(error))
        return false;
    if (mpg123_open(h.mh, path.c_str()) != MPG123_OK) {
        setError(error, std::string("cannot open: ") + mpg123_strerror(h.mh));
        return false;
    }
    return h.decodeAll(out, error);
}

bool decodeMp3Memory(const void* data, size_t size, PcmBuffer& out, std::string* error)
{
    Handle h;
    if (!h.open(error))
        return false;
    // The reader lives on this stack frame and is used by the callbacks until decodeAll returns.
    MemoryReader reader{static_cast<const unsigned char*>(data), size, 0};
    if (mpg123_replace_reader_handle(h.mh, &MemoryReader::read, &MemoryReader::seek, nullptr) != MPG123_OK ||
        mpg123_open_handle(h.mh, &reader) != MPG123_OK) {
        setError(error, std::string("cannot read: ") + mpg123_strerror(h.mh));
        return false;
    }
    return h.decodeAll(out, error);
}

} // namespace corvane
