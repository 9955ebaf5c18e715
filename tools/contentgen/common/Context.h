#pragma once

#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

namespace contentgen {

// What a generator module gets: where the content tree goes, and a place
// to say what it wrote.
class Context {
public:
    explicit Context(std::string outDir) : outDir_(std::move(outDir)) {}

    const std::string& outDir() const { return outDir_; }
    // outDir/relative, creating the parent directories.
    std::string prepare(const std::string& relative) const;

    // Writes bytes to outDir/relative and prints the line "wrote <relative>".
    // Returns false (and prints why) when the file cannot be written.
    bool writeFile(const std::string& relative, const void* data, size_t size) const;
    bool writeFile(const std::string& relative, const std::vector<uint8_t>& bytes) const
    {
        return writeFile(relative, bytes.data(), bytes.size());
    }
    // Prints "wrote <relative> (<size>)" for a file written by other means.
    void announce(const std::string& relative) const;

private:
    std::string outDir_;
};

// A progress line on standard error, rewritten in place: "<label> 42%".
class Progress {
public:
    explicit Progress(std::string label);
    void update(double fraction);
    void done();

private:
    std::string label_;
    int lastPercent_ = -1;
};

// Seconds since construction (for the timing lines the generator prints).
class Stopwatch {
public:
    Stopwatch() : start_(std::chrono::steady_clock::now()) {}
    double seconds() const
    {
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - start_).count();
    }

private:
    std::chrono::steady_clock::time_point start_;
};

} // namespace contentgen
