/*
 * Reads a whole file or the rest of a stream into a byte vector in 64 KiB chunks, refusing input
 * that grows past a limit; on any failure the vector is left empty and the reason goes to *error.
 */
#include "loaders/ByteReader.h"

#include <cerrno>
#include <cstring>
#include <fstream>

namespace corvane {

bool readFileBytes(const std::string& path, std::vector<uint8_t>& bytes, std::string* error)
{
    std::ifstream file(path, std::ios::binary);
    if (!file) {
        if (error)
            *error = std::string("cannot open the file (") + std::strerror(errno) + ")";
        return false;
    }
    return readStreamBytes(file, bytes, error);
}

bool readStreamBytes(std::istream& stream, std::vector<uint8_t>& bytes, std::string* error,
                     size_t limit)
{
    bytes.clear();
    char chunk[65536];
    // The loop ends once a read reaches end of file; that last partial chunk still counts through
    // gcount.
    while (stream) {
        stream.read(chunk, sizeof chunk);
        const size_t got = static_cast<size_t>(stream.gcount());
        // bytes never exceeds limit, so limit - bytes.size() cannot wrap, and bytes.size() + got
        // is never computed.
        if (got > limit - bytes.size()) {
            if (error)
                *error = "larger than " + std::to_string(limit >> 20) + " MiB";
            bytes.clear();
            return false;
        }
        bytes.insert(bytes.end(), chunk, chunk + got);
    }
    // End of file sets failbit, not badbit, so only a real read error fails here.
    if (stream.bad()) {
        if (error)
            *error = "read error";
        bytes.clear();
        return false;
    }
    return true;
}

} // namespace corvane
