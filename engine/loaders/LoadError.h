#pragma once

#include <string>

namespace corvane {

// Why a loader's last load failed. A failure is kept as "<source>: <what>"
// and printed as that one line on standard error.
class LoadError {
public:
    void clear() { message_.clear(); }
    // Keeps and prints the failure; returns false so callers can return it.
    bool report(const std::string& source, const std::string& what);
    const std::string& message() const { return message_; }

private:
    std::string message_;
};

} // namespace corvane
