#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <sys/types.h>

namespace orvo {

// The system calls capture files are written with. Tests replace them to
// make a disk that fills up after so many bytes or a directory that
// refuses new files; they must be safe to call from several threads.
struct FileCalls {
    std::function<int(const char* path, int flags, mode_t mode)> open;
    std::function<ssize_t(int fd, const void* data, size_t size)> write;
    std::function<int(int fd)> close;
    std::function<int(const char* from, const char* to)> rename;

    // open(2), write(2), close(2) and rename(2).
    static FileCalls system();
};

// One file of a capture, written under a temporary name beside its final
// one ("frame_000012.png.part") and renamed to the final name only when
// every byte is written and the file closed: a file under a final name is
// always whole. Whatever fails removes the temporary file, and so does the
// destructor when the file was not committed. Errors are one line that
// names the final file.
class CaptureFile {
public:
    explicit CaptureFile(const FileCalls& calls) : calls_(calls) {}
    ~CaptureFile() { discard(); }
    CaptureFile(const CaptureFile&) = delete;
    CaptureFile& operator=(const CaptureFile&) = delete;

    // Creates (or empties) the temporary file of path.
    bool open(const std::string& path, std::string* error);
    // Writes all of data, retrying short writes.
    bool write(const void* data, size_t size, std::string* error);
    // Closes the file and gives it its final name.
    bool commit(std::string* error);
    // Closes and removes the temporary file, if one is open.
    void discard();

    static std::string temporaryPath(const std::string& path) { return path + ".part"; }

    // Writes a whole file in one go: open, write, commit.
    static bool writeWhole(const FileCalls& calls, const std::string& path, const void* data, size_t size,
                           std::string* error);

private:
    bool fail(const std::string& what, int code, std::string* error);

    const FileCalls& calls_;
    std::string path_;
    std::string temporary_;
    int fd_ = -1;
};

} // namespace orvo
