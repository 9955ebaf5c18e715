#pragma once

#include <cstdint>

namespace corvane {

// Counts the errors GL reports through KHR_debug and prints the first few
// on standard error with the pass that was running, so that a whole run can
// be checked for zero GL errors. Messages are delivered synchronously, so
// the pass named is the one that made the call.
//
//   GLErrorLog::install();          // once, with the context current
//   GLErrorLog::setPass("lights");  // as the frame moves on
//   ... GLErrorLog::errorCount() at the end
//
// setPass keeps the pointer: pass names are string literals or outlive the
// log. Nothing is allocated after install().
class GLErrorLog {
public:
    // Turns debug output on for the current context. False when the context
    // has no KHR_debug (errors are then not counted).
    static bool install(int32_t printLimit = 5);
    static bool installed();

    static void setPass(const char* name);
    static const char* pass();

    static int64_t errorCount();
    // Counts one error as the callback does (for tests and for errors found
    // by other means).
    static void record(const char* message);
};

} // namespace corvane
