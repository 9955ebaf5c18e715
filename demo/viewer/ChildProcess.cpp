/*
 * Runs an external program with pipes on its standard input and chosen descriptors, and feeds it
 * without blocking indefinitely. start spawns it and stores each write end in pipes_. write pushes
 * bytes through those non-blocking ends, polling for room, and closeInput gives the program end of
 * input. wait and kill reap it through ended, the only caller of waitpid. The mutex covers just
 * the reaping state, so writer threads and the waiting thread never reap twice.
 */
#include "viewer/ChildProcess.h"

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace orvo {

ChildProcess::~ChildProcess()
{
    // Write ends are closed first, so the program sees end of input.
    for (auto& p : pipes_)
        if (p.second >= 0)
            ::close(p.second);
    pipes_.clear();
    // ended(false) reaps without waiting, so a program that already exited is not killed.
    if (pid_ > 0 && !ended(false))
        kill();
}

std::string ChildProcess::findOnPath(const std::string& name)
{
    // A name with a slash is treated as a path and is only checked for execute permission.
    if (name.find('/') != std::string::npos)
        return ::access(name.c_str(), X_OK) == 0 ? name : std::string();
    const char* path = std::getenv("PATH");
    std::string dirs = path ? path : "/usr/local/bin:/usr/bin:/bin";
    size_t begin = 0;
    while (begin <= dirs.size()) {
        size_t end = dirs.find(':', begin);
        if (end == std::string::npos)
            end = dirs.size();
        std::string dir = dirs.substr(begin, end - begin);
        // An empty PATH entry means the current directory, so ':/usr/bin' tries './name' first;
        // the <= in the loop lets a trailing colon yield one last empty entry.
        std::string candidate = (dir.empty() ? std::string(".") : dir) + "/" + name;
        struct stat st;
        if (::stat(candidate.c_str(), &st) == 0 && S_ISREG(st.st_mode) && ::access(candidate.c_str(), X_OK) == 0)
            return candidate;
        begin = end + 1;
    }
    return std::string();
}

bool ChildProcess::start(const std::vector<std::string>& argv, const std::vector<int>& inputs, std::string* error)
{
    auto bad = [&](const std::string& why) {
        if (error)
            *error = why;
        for (auto& p : pipes_)
            if (p.second >= 0)
                ::close(p.second);
        pipes_.clear();
        return false;
    };
    if (argv.empty() || pid_ > 0)
        return bad("nothing to start");
    // A program that stops reading must give us an error, not end us.
    std::signal(SIGPIPE, SIG_IGN);

    // Descriptor 0 always gets a pipe, and a 0 in inputs is skipped so it is not piped twice.
    std::vector<int> fds = {0};
    for (int fd : inputs)
        if (fd != 0)
            fds.push_back(fd);
    std::vector<int> readEnds;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    for (int fd : fds) {
        int ends[2];
        // With O_CLOEXEC the child keeps only the dup2 copies of the read ends, which lose that
        // flag; otherwise it would inherit the write ends too and never see end of input.
        if (::pipe2(ends, O_CLOEXEC) != 0) {
            posix_spawn_file_actions_destroy(&actions);
            for (int r : readEnds)
                ::close(r);
            return bad(std::string("cannot make a pipe: ") + std::strerror(errno));
        }
        readEnds.push_back(ends[0]);
        pipes_[fd] = ends[1];
        posix_spawn_file_actions_adddup2(&actions, ends[0], fd);
    }
    std::vector<char*> args;
    for (const std::string& a : argv)
        args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    pid_t pid = -1;
    int rc = posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    // Once the parent's read ends are closed, the program holds the only ones, so writes after it
    // exits fail with EPIPE.
    for (int r : readEnds)
        ::close(r);
    if (rc != 0)
        return bad("cannot start " + argv[0] + ": " + std::strerror(rc));
    pid_ = pid;
    for (auto& p : pipes_)
        ::fcntl(p.second, F_SETFL, ::fcntl(p.second, F_GETFL) | O_NONBLOCK);
    return true;
}

bool ChildProcess::ended(bool block)
{
    // Never blocks while holding the lock, so that a writer on another
    // thread can always look too.
    for (;;) {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            if (reaped_ || pid_ <= 0)
                return true;
            int status = 0;
            pid_t r;
            do {
                r = ::waitpid(pid_, &status, WNOHANG);
            } while (r < 0 && errno == EINTR);
            // ECHILD means no such child is left to wait for; status 0 is then stored.
            if (r == pid_ || (r < 0 && errno == ECHILD)) {
                reaped_ = true;
                status_ = r == pid_ ? status : 0;
                return true;
            }
        }
        if (!block)
            return false;
        ::usleep(5000);
    }
}

std::string ChildProcess::describe(int status)
{
    if (WIFEXITED(status))
        return "exited with status " + std::to_string(WEXITSTATUS(status));
    if (WIFSIGNALED(status))
        return "was killed by signal " + std::to_string(WTERMSIG(status));
    return "ended";
}

bool ChildProcess::write(int childFd, const void* data, size_t size, std::string* error)
{
    auto bad = [&](const std::string& why) {
        if (error)
            *error = why;
        return false;
    };
    // No lock is taken: the keys do not change after start, and closeInput only rewrites a value.
    auto it = pipes_.find(childFd);
    if (it == pipes_.end() || it->second < 0)
        return bad("no pipe to descriptor " + std::to_string(childFd));
    const int fd = it->second;
    const char* p = static_cast<const char*>(data);
    auto lastProgress = std::chrono::steady_clock::now();
    while (size > 0) {
        ssize_t n = ::write(fd, p, size);
        if (n > 0) {
            p += n;
            size -= static_cast<size_t>(n);
            lastProgress = std::chrono::steady_clock::now();
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        // EPIPE arrives as an error code because start ignores SIGPIPE.
        if (n < 0 && errno == EPIPE)
            return bad("it stopped reading its input");
        if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK)
            return bad(std::string("cannot write to it: ") + std::strerror(errno));
        // Full pipe: wait for room, watching whether the program still runs.
        pollfd pfd{fd, POLLOUT, 0};
        // Waits up to 250 ms for room; only a timeout checks whether the program ended and how
        // long it has been since the last accepted byte. Example: with stallSeconds at 120, two
        // minutes without progress fail the write, however many waits passed.
        int ready = ::poll(&pfd, 1, 250);
        if (ready < 0 && errno != EINTR)
            return bad(std::string("cannot wait for it: ") + std::strerror(errno));
        if (ready == 0) {
            if (ended(false))
                return bad("it ended before reading all its input");
            double idle = std::chrono::duration<double>(std::chrono::steady_clock::now() - lastProgress).count();
            if (idle > stallSeconds)
                return bad("it took no input for " + std::to_string(static_cast<int>(stallSeconds)) + " seconds");
        }
    }
    return true;
}

void ChildProcess::closeInput(int childFd)
{
    // The entry stays, so that another thread's lookup of its own pipe
    // never meets a changing map.
    auto it = pipes_.find(childFd);
    if (it == pipes_.end() || it->second < 0)
        return;
    ::close(it->second);
    // -1 marks the pipe closed for later writes and for the destructor.
    it->second = -1;
}

bool ChildProcess::wait(std::string* how)
{
    if (pid_ <= 0) {
        if (how)
            *how = "was never started";
        return false;
    }
    // status_ is read under the lock because ended writes it under that lock.
    ended(true);
    std::lock_guard<std::mutex> lock(mutex_);
    bool ok = WIFEXITED(status_) && WEXITSTATUS(status_) == 0;
    if (how)
        *how = describe(status_);
    return ok;
}

void ChildProcess::kill()
{
    if (pid_ <= 0)
        return;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // Checking reaped_ under the lock keeps SIGKILL from reaching a pid already reaped, which
        // may since belong to another process.
        if (!reaped_)
            ::kill(pid_, SIGKILL);
    }
    ended(true);
}

} // namespace orvo
