/*
 * Records GL calls by swapping hooked function pointers in corvane::gl11 and GLEW's pointer table
 * for per-entry-point shims. Each shim appends the call's name and its arguments, as numbers, to
 * the active log and then calls the pointer it replaced. The constructor makes itself the active
 * log and installs every shim, and each hook registers a closure that puts its slot back. The
 * destructor runs those closures and then clears the active log. GLCallTest creates the log only
 * after its base fixture has made the context and GLEW has loaded its pointers, and destroys it
 * before the context goes.
 */
#include "support/GLCallLog.h"

#include "gpu/GL11.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <type_traits>

namespace orvo::test {

namespace {

// Turns any argument into a double for the log. Pointers become their address as an integer, and
// everything else is converted numerically, so enums, integers and floats all compare as plain
// numbers.
template <class T>
double argumentValue(T value)
{
    if constexpr (std::is_pointer_v<T>)
        return static_cast<double>(reinterpret_cast<uintptr_t>(value));
    else
        return static_cast<double>(value);
}

// One shim per hooked entry point (Id tells them apart): records the call in
// the active log and forwards it to the entry point it replaced.
template <int Id, class R, class... A>
struct Shim {
    // Set by hook before the slot is redirected. call forwards through it, so it must be set
    // before any call can reach the shim.
    static inline R(GLAPIENTRY* real)(A...) = nullptr;
    static inline const char* name = nullptr;

    // Has exactly the redirected entry point's signature, so it can sit in that slot. It records
    // only while a log is active, but it forwards in every case and returns whatever the real
    // entry point returns.
    static R GLAPIENTRY call(A... args)
    {
        if (GLCallLog* log = GLCallLog::active())
            log->record(name, {argumentValue(args)...});
        return real(args...);
    }
};

// Redirects one function-pointer slot to Shim<Id>. Id must differ for each slot: two slots with
// the same Id and signature would share real and name, and the second hook would overwrite the
// first.
template <int Id, class R, class... A>
void hook(GLCallLog& log, R(GLAPIENTRY*& slot)(A...), const char* name)
{
    if (!slot)
        return; // not offered by this driver
    using S = Shim<Id, R, A...>;
    S::real = slot;
    S::name = name;
    slot = &S::call;
    // The closure keeps the slot's address and the pointer it held, so the slot can be put back
    // even though Shim::real is a single static.
    auto* address = &slot;
    auto original = S::real;
    log.addRestore([address, original] { *address = original; });
}

} // namespace

// __COUNTER__ gives each expansion a fresh Id, so each hooked entry point gets its own Shim
// instantiation. HOOK_GLEW prefixes "gl" to the token for the logged name, so BindBuffer is logged
// as glBindBuffer, in the same style as the GL11 names.
#define HOOK_GL11(fn) hook<__COUNTER__>(*this, corvane::gl11.fn, #fn)
#define HOOK_GLEW(fn) hook<__COUNTER__>(*this, __glew##fn, "gl" #fn)

// The shims reach the log only through this static. A shim called while it is null forwards
// without recording.
GLCallLog* GLCallLog::active_ = nullptr;

GLCallLog::GLCallLog()
{
    active_ = this;
    HOOK_GL11(glEnable);
    HOOK_GL11(glDisable);
    HOOK_GL11(glBlendFunc);
    HOOK_GL11(glColorMask);
    HOOK_GL11(glDepthFunc);
    HOOK_GL11(glDepthMask);
    HOOK_GL11(glStencilOp);
    HOOK_GL11(glStencilMask);
    HOOK_GL11(glStencilFunc);
    HOOK_GL11(glFrontFace);
    HOOK_GL11(glCullFace);
    HOOK_GL11(glPointSize);
    HOOK_GL11(glLineWidth);
    HOOK_GL11(glMatrixMode);
    HOOK_GL11(glColorMaterial);
    HOOK_GL11(glDrawBuffer);
    HOOK_GL11(glReadBuffer);
    HOOK_GL11(glViewport);
    HOOK_GL11(glScissor);
    HOOK_GL11(glGenTextures);
    HOOK_GL11(glDeleteTextures);
    HOOK_GL11(glBindTexture);
    HOOK_GL11(glTexParameteri);
    HOOK_GL11(glTexImage1D);
    HOOK_GL11(glTexImage2D);
    HOOK_GL11(glPixelStorei);

    HOOK_GLEW(BlendFuncSeparate);
    HOOK_GLEW(BlendEquation);
    HOOK_GLEW(ClampColorARB);
    HOOK_GLEW(LoadTransposeMatrixf);
    HOOK_GLEW(ActiveTexture);
    HOOK_GLEW(CompressedTexImage2D);
    HOOK_GLEW(GenerateMipmap);
    HOOK_GLEW(GenBuffers);
    HOOK_GLEW(DeleteBuffers);
    HOOK_GLEW(BindBuffer);
    HOOK_GLEW(BufferData);
    HOOK_GLEW(MapBuffer);
    HOOK_GLEW(UnmapBuffer);
    HOOK_GLEW(GenFramebuffers);
    HOOK_GLEW(DeleteFramebuffers);
    HOOK_GLEW(BindFramebuffer);
    HOOK_GLEW(DrawBuffers);
    HOOK_GLEW(FramebufferTexture1D);
    HOOK_GLEW(FramebufferTexture2D);
    HOOK_GLEW(FramebufferTexture3D);
    HOOK_GLEW(FramebufferRenderbuffer);
    HOOK_GLEW(CheckFramebufferStatus);
    HOOK_GLEW(GenRenderbuffers);
    HOOK_GLEW(DeleteRenderbuffers);
    HOOK_GLEW(BindRenderbuffer);
    HOOK_GLEW(RenderbufferStorage);
    HOOK_GLEW(UseProgramObjectARB);
    HOOK_GLEW(VertexAttribPointer);
    HOOK_GLEW(EnableVertexAttribArray);
    HOOK_GLEW(DisableVertexAttribArray);
    HOOK_GLEW(CreateShaderObjectARB);
    HOOK_GLEW(CompileShaderARB);
    HOOK_GLEW(CreateProgramObjectARB);
    HOOK_GLEW(AttachObjectARB);
    HOOK_GLEW(LinkProgramARB);
    HOOK_GLEW(ValidateProgramARB);
    HOOK_GLEW(DeleteObjectARB);
    HOOK_GLEW(Uniform1iARB);
    HOOK_GLEW(Uniform1f);
    HOOK_GLEW(Uniform2f);
    HOOK_GLEW(Uniform3f);
    HOOK_GLEW(Uniform4f);
    HOOK_GLEW(BindSampler);
}

GLCallLog::~GLCallLog()
{
    // Closures run newest first, so every slot ends up holding the pointer it had before the log
    // was constructed.
    for (auto it = restores_.rbegin(); it != restores_.rend(); ++it)
        (*it)();
    // Cleared only after the slots are restored.
    active_ = nullptr;
}

void GLCallLog::record(const char* name, std::vector<double> args)
{
    calls_.push_back({name, std::move(args)});
}

// Copies the matching calls in recording order. The comparison is exact, so names include the gl
// prefix, e.g. "glBindBuffer".
std::vector<GLCall> GLCallLog::callsTo(std::string_view name) const
{
    std::vector<GLCall> result;
    for (const GLCall& c : calls_)
        if (c.name == name)
            result.push_back(c);
    return result;
}

// Adds the bool result of each exact name comparison.
int GLCallLog::count(std::string_view name) const
{
    int n = 0;
    for (const GLCall& c : calls_)
        n += c.name == name;
    return n;
}

// The log is created only when the base fixture made a context. After a fatal failure in
// GLTest::SetUp, log stays null and GoogleTest does not run the test body.
void GLCallTest::SetUp()
{
    GLTest::SetUp();
    if (!HasFatalFailure())
        log = std::make_unique<GLCallLog>();
}

void GLCallTest::TearDown()
{
    // The log is destroyed first, so its restores run while the hooked pointers and the context
    // are still alive. The base TearDown then deletes the context.
    log.reset();
    GLTest::TearDown();
}

// Two calls are equal only when the names match and the argument lists have the same length and
// equal values, compared as doubles.
bool operator==(const GLCall& a, const GLCall& b)
{
    return a.name == b.name && a.args == b.args;
}

std::ostream& operator<<(std::ostream& out, const GLCall& call)
{
    out << call.name << '(';
    for (size_t i = 0; i < call.args.size(); ++i) {
        const double v = call.args[i];
        char text[32];
        // Integral values of 16 or more print in hex so that enums read as in the GL headers, e.g.
        // 3553 prints as 0xDE1. Smaller integers and fractions use %g, so 1 prints as 1 and 0.5 as
        // 0.5.
        if (v == std::floor(v) && v >= 16.0)
            std::snprintf(text, sizeof text, "0x%llX", static_cast<unsigned long long>(v));
        else
            std::snprintf(text, sizeof text, "%g", v);
        out << (i ? ", " : "") << text;
    }
    return out << ')';
}

} // namespace orvo::test
