/*
 * Keeps a process-wide count of GL errors reported through KHR_debug and prints the first ones
 * with the current pass name. install() routes the driver's synchronous debug messages to
 * onMessage, which forwards only errors to record(). The pass name is held as a bare pointer set
 * by setPass().
 */
#include "gpu/GLErrorLog.h"

#include <GL/glew.h>

#include <atomic>
#include <cstdio>

namespace corvane {

namespace {

std::atomic<int64_t> errors{0};
std::atomic<const char*> currentPass{"start-up"};
int32_t limit = 5;
bool active = false;

void GLAPIENTRY onMessage(GLenum, GLenum type, GLuint, GLenum, GLsizei, const GLchar* message, const void*)
{
    if (type == GL_DEBUG_TYPE_ERROR)
        GLErrorLog::record(message);
}

} // namespace

bool GLErrorLog::install(int32_t printLimit)
{
    // The limit is stored even when install fails, so record() still honours it.
    limit = printLimit;
    if (!GLEW_KHR_debug || !glDebugMessageCallback)
        return false;
    glEnable(GL_DEBUG_OUTPUT);
    glEnable(GL_DEBUG_OUTPUT_SYNCHRONOUS);
    glDebugMessageCallback(onMessage, nullptr);
    // Only errors are wanted; the rest (performance notes and such) is
    // filtered out by the driver.
    glDebugMessageControl(GL_DONT_CARE, GL_DONT_CARE, GL_DONT_CARE, 0, nullptr, GL_FALSE);
    // Must follow the call that silences everything, since the later control call decides for
    // error messages.
    glDebugMessageControl(GL_DONT_CARE, GL_DEBUG_TYPE_ERROR, GL_DONT_CARE, 0, nullptr, GL_TRUE);
    active = true;
    return true;
}

bool GLErrorLog::installed() { return active; }

// A null name is stored as an empty string, so pass() never returns null.
void GLErrorLog::setPass(const char* name) { currentPass.store(name ? name : "", std::memory_order_relaxed); }

const char* GLErrorLog::pass() { return currentPass.load(std::memory_order_relaxed); }

int64_t GLErrorLog::errorCount() { return errors.load(); }

void GLErrorLog::record(const char* message)
{
    int64_t n = ++errors;
    // Example with limit 5: errors 1 to 5 are printed, the sixth prints the notice, and later ones
    // are only counted.
    if (n <= limit)
        std::fprintf(stderr, "orvo: GL error in %s: %s\n", pass(), message ? message : "(no message)");
    else if (n == limit + 1)
        std::fprintf(stderr, "orvo: more GL errors follow; only their number is kept\n");
}

} // namespace corvane
