#pragma once

#include "support/GLTestContext.h"

#include <GL/glew.h>

#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

namespace orvo::test {

// One recorded GL call: the entry point's name and its arguments as numbers
// (enums, integers, floats; pointers as addresses).
struct GLCall {
    std::string name;
    std::vector<double> args;
};

bool operator==(const GLCall& a, const GLCall& b);
inline bool operator!=(const GLCall& a, const GLCall& b) { return !(a == b); }
std::ostream& operator<<(std::ostream& out, const GLCall& call);

// Records the GL calls the engine makes. While a log exists, every entry of
// corvane::gl11 and the GLEW entry points the GPU layer uses go through a
// shim that appends the call to the log and then calls GL. The shims are
// removed again when the log is destroyed. One log at a time; make it after
// the GL context (GLEW's pointers must be loaded).
class GLCallLog {
public:
    GLCallLog();
    ~GLCallLog();
    GLCallLog(const GLCallLog&) = delete;
    GLCallLog& operator=(const GLCallLog&) = delete;

    void clear() { calls_.clear(); }
    const std::vector<GLCall>& calls() const { return calls_; }
    // The calls to one entry point, in order.
    std::vector<GLCall> callsTo(std::string_view name) const;
    int count(std::string_view name) const;

    // Used by the shims.
    static GLCallLog* active() { return active_; }
    void record(const char* name, std::vector<double> args);
    void addRestore(std::function<void()> restore) { restores_.push_back(std::move(restore)); }

private:
    static GLCallLog* active_;
    std::vector<GLCall> calls_;
    std::vector<std::function<void()>> restores_;
};

using GLCalls = std::vector<GLCall>;

// A GL test with a call log that records from the start of the test body.
class GLCallTest : public GLTest {
protected:
    void SetUp() override;
    void TearDown() override;

    // The calls made by one action.
    template <class Action>
    GLCalls callsOf(Action&& action)
    {
        log->clear();
        action();
        return log->calls();
    }

    std::unique_ptr<GLCallLog> log;
};

} // namespace orvo::test
