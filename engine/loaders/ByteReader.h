#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <istream>
#include <string>
#include <vector>

namespace corvane {

// Reads little-endian values from a block of bytes, never past its end: a
// read that does not fit fails and leaves the position where it was.
class ByteReader {
public:
    ByteReader(const uint8_t* data, size_t size) : data_(data), size_(size) {}

    size_t position() const { return position_; }
    size_t remaining() const { return size_ - position_; }

    bool u16(uint16_t& value)
    {
        uint8_t b[2];
        if (!copy(b, 2))
            return false;
        value = static_cast<uint16_t>(b[0] | (b[1] << 8));
        return true;
    }
    bool u32(uint32_t& value)
    {
        uint8_t b[4];
        if (!copy(b, 4))
            return false;
        value = static_cast<uint32_t>(b[0]) | (static_cast<uint32_t>(b[1]) << 8) |
                (static_cast<uint32_t>(b[2]) << 16) | (static_cast<uint32_t>(b[3]) << 24);
        return true;
    }
    // Four bytes compared with a four-character tag.
    bool tag(char (&value)[5])
    {
        if (!copy(value, 4))
            return false;
        value[4] = '\0';
        return true;
    }
    // A view of the next size bytes, skipped over.
    bool view(size_t size, const uint8_t*& bytes)
    {
        if (size > remaining())
            return false;
        bytes = data_ + position_;
        position_ += size;
        return true;
    }

private:
    bool copy(void* out, size_t size)
    {
        if (size > remaining())
            return false;
        std::memcpy(out, data_ + position_, size);
        position_ += size;
        return true;
    }

    const uint8_t* data_;
    size_t size_;
    size_t position_ = 0;
};

// Files larger than this are refused by readFileBytes and readStreamBytes;
// no content file comes near it.
constexpr size_t kMaxFileBytes = size_t(512) << 20;

// The whole file, read in binary mode; false with the reason in *error.
bool readFileBytes(const std::string& path, std::vector<uint8_t>& bytes, std::string* error);
// Everything left in the stream, up to limit bytes (more is an error).
bool readStreamBytes(std::istream& stream, std::vector<uint8_t>& bytes, std::string* error,
                     size_t limit = kMaxFileBytes);

} // namespace corvane
