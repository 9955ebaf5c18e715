#pragma once

#include <sys/types.h>

#include <map>
#include <mutex>
#include <string>
#include <vector>

namespace orvo {

// A program started from an argument vector (never through a shell) whose
// standard input, and any other descriptors asked for, are pipes this
// process writes into. Writes never hang: they fail when the program has
// ended or stopped reading, and when it takes nothing for a long time.
// The pipes of one program may be written from different threads, one
// thread per pipe.
class ChildProcess {
public:
    ChildProcess() = default;
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;
    // Kills a program still running and reaps it.
    ~ChildProcess();

    // The full path of an executable found on PATH; empty when none.
    static std::string findOnPath(const std::string& name);

    // Starts argv[0] (looked up on PATH) with a pipe on its standard input
    // (descriptor 0) and on each of the other descriptors listed. Broken
    // pipes become write errors in this process from then on.
    bool start(const std::vector<std::string>& argv, const std::vector<int>& inputs, std::string* error);

    // Writes all the bytes into the program's descriptor. False, with the
    // reason in *error, when the program has ended, closed the pipe or took
    // nothing for stallSeconds.
    bool write(int childFd, const void* data, size_t size, std::string* error);
    // The program sees the end of that input.
    void closeInput(int childFd);

    // Waits for the end; true when it exited with 0, else the way it ended
    // ("exited with status 1", "was killed by signal 9") in *how.
    bool wait(std::string* how);
    // Ends the program at once (SIGKILL) and reaps it.
    void kill();

    pid_t pid() const { return pid_; }
    double stallSeconds = 120.0;

private:
    // Reaps the program if it has ended; true when it has.
    bool ended(bool block);
    static std::string describe(int status);

    pid_t pid_ = -1;
    // The program's descriptor → our write end (-1 once closed); fixed
    // once started.
    std::map<int, int> pipes_;
    std::mutex mutex_; // guards reaping: reaped_ and status_
    bool reaped_ = false;
    int status_ = 0;
};

} // namespace orvo
