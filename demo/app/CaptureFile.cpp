/*
 * Writes capture files through a replaceable set of system calls, with open, write and commit
 * called in that order. open creates the temporary ".part" file, write loops until every byte is
 * out, and commit closes the file and renames it to its final name. Every failure goes through
 * fail, which formats one error line and discards the temporary file. writeWhole chains the three
 * steps to write a file in one go.
 */
#include "app/CaptureFile.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace orvo {

FileCalls FileCalls::system()
{
    FileCalls calls;
    calls.open = [](const char* path, int flags, mode_t mode) { return ::open(path, flags, mode); };
    calls.write = [](int fd, const void* data, size_t size) { return ::write(fd, data, size); };
    calls.close = [](int fd) { return ::close(fd); };
    calls.rename = [](const char* from, const char* to) { return std::rename(from, to); };
    return calls;
}

// The code is passed in, read before discard's close and unlink can overwrite errno.
bool CaptureFile::fail(const std::string& what, int code, std::string* error)
{
    if (error)
        *error = what + " " + path_ + ": " + std::strerror(code);
    discard();
    return false;
}

bool CaptureFile::open(const std::string& path, std::string* error)
{
    discard();
    path_ = path;
    temporary_ = temporaryPath(path);
    // O_TRUNC empties a leftover temporary file; O_CLOEXEC keeps the descriptor out of processes
    // started later.
    fd_ = calls_.open(temporary_.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd_ < 0) {
        int code = errno;
        // The path is cleared so that fail's discard does not unlink a file this call never
        // created.
        temporary_.clear();
        return fail("cannot create", code, error);
    }
    return true;
}

bool CaptureFile::write(const void* data, size_t size, std::string* error)
{
    if (fd_ < 0)
        return fail("cannot write", EBADF, error);
    const char* p = static_cast<const char*>(data);
    while (size > 0) {
        ssize_t n = calls_.write(fd_, p, size);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) // a write that takes nothing would loop for ever
            return fail("cannot write", n < 0 ? errno : ENOSPC, error);
        p += n;
        size -= static_cast<size_t>(n);
    }
    return true;
}

bool CaptureFile::commit(std::string* error)
{
    if (fd_ < 0)
        return fail("cannot write", EBADF, error);
    int fd = fd_;
    // fd_ is cleared before the close, so that after a failed close discard does not close the
    // descriptor again but still unlinks the temporary file.
    fd_ = -1;
    // A full disk may only show when the last blocks go out at close.
    if (calls_.close(fd) != 0)
        return fail("cannot write", errno, error);
    if (calls_.rename(temporary_.c_str(), path_.c_str()) != 0)
        return fail("cannot name", errno, error);
    temporary_.clear();
    return true;
}

void CaptureFile::discard()
{
    if (fd_ >= 0) {
        calls_.close(fd_);
        fd_ = -1;
    }
    if (!temporary_.empty()) {
        ::unlink(temporary_.c_str());
        temporary_.clear();
    }
}

bool CaptureFile::writeWhole(const FileCalls& calls, const std::string& path, const void* data, size_t size,
                             std::string* error)
{
    CaptureFile file(calls);
    return file.open(path, error) && file.write(data, size, error) && file.commit(error);
}

} // namespace orvo
