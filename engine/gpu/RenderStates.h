/*
 * Defines value records for blend, depth-stencil and raster state, the enums they use, and one
 * toGL overload per enum. Each toGL indexes a static table by the enumerator's underlying value,
 * so each table's order must match its enum's order exactly. An enumerator added or moved without
 * the matching table entry maps to the wrong GL constant. The records' member initialisers give a
 * starting state, and BlendState adds two presets.
 */
#pragma once

#include <GL/glew.h>

#include <cstdint>

namespace corvane {

// Fixed-function state as plain value records. Every enumerated field is a
// small index that toGL() maps to its GL constant; the Device compares the
// records field by field against its cache and applies only what differs.

enum class BlendFactor : int32_t {
    // Zero has value 0 and takes the first slot of toGL's table; every enumerator here lines up
    // with the table by position.
    Zero,
    One,
    SrcAlpha,
    OneMinusSrcAlpha,
    DstAlpha,
    OneMinusDstAlpha,
    SrcColor,
    OneMinusSrcColor,
    DstColor,
    OneMinusDstColor,
};

enum class BlendEquation : int32_t { Add, Min, Max, Subtract, ReverseSubtract };

// Always is 0, so a zero-valued CompareFunction passes every test.
enum class CompareFunction : int32_t {
    Always,
    Less,
    LessEqual,
    Equal,
    NotEqual,
    GreaterEqual,
    Greater,
    Never,
};

// Zero precedes Keep here, so a zero-valued StencilOperation zeroes the stencil; the defaults
// below pick Keep by name.
enum class StencilOperation : int32_t {
    Zero,
    Keep,
    Replace,
    Increment,
    Decrement,
    Invert,
    IncrementWrap,
    DecrementWrap,
};

enum class FrontFace : int32_t { Clockwise, CounterClockwise };

enum class CullMode : int32_t { Front, Back, FrontAndBack };

inline GLenum toGL(BlendFactor f)
{
    static constexpr GLenum table[] = {
        GL_ZERO,      GL_ONE,       GL_SRC_ALPHA,           GL_ONE_MINUS_SRC_ALPHA,
        GL_DST_ALPHA, GL_ONE_MINUS_DST_ALPHA, GL_SRC_COLOR, GL_ONE_MINUS_SRC_COLOR,
        GL_DST_COLOR, GL_ONE_MINUS_DST_COLOR,
    };
    return table[static_cast<int32_t>(f)];
}

inline GLenum toGL(BlendEquation e)
{
    static constexpr GLenum table[] = {
        GL_FUNC_ADD, GL_MIN, GL_MAX, GL_FUNC_SUBTRACT, GL_FUNC_REVERSE_SUBTRACT,
    };
    return table[static_cast<int32_t>(e)];
}

inline GLenum toGL(CompareFunction f)
{
    static constexpr GLenum table[] = {
        GL_ALWAYS, GL_LESS, GL_LEQUAL, GL_EQUAL, GL_NOTEQUAL, GL_GEQUAL, GL_GREATER, GL_NEVER,
    };
    return table[static_cast<int32_t>(f)];
}

inline GLenum toGL(StencilOperation op)
{
    static constexpr GLenum table[] = {
        GL_ZERO, GL_KEEP, GL_REPLACE, GL_INCR, GL_DECR, GL_INVERT, GL_INCR_WRAP, GL_DECR_WRAP,
    };
    return table[static_cast<int32_t>(op)];
}

inline GLenum toGL(FrontFace f)
{
    // Clockwise is 0, so its table puts GL_CW first.
    static constexpr GLenum table[] = {GL_CW, GL_CCW};
    return table[static_cast<int32_t>(f)];
}

inline GLenum toGL(CullMode m)
{
    static constexpr GLenum table[] = {GL_FRONT, GL_BACK, GL_FRONT_AND_BACK};
    return table[static_cast<int32_t>(m)];
}

struct BlendState {
    bool enabled = false;
    BlendEquation equation = BlendEquation::Add;
    BlendFactor srcColor = BlendFactor::One; // source factor for colour, or all four channels
    BlendFactor srcAlpha = BlendFactor::Zero;
    BlendFactor dstColor = BlendFactor::One;
    BlendFactor dstAlpha = BlendFactor::Zero;
    bool colorMask[4] = {true, true, true, true}; // red, green, blue, alpha

    // Blending on, result = source + destination.
    static BlendState additive()
    {
        // The default factors are already One for source and destination colour with Add, so
        // enabling blending is all this preset needs.
        BlendState s;
        s.enabled = true;
        return s;
    }

    // Blending on, result = source × destination.
    static BlendState multiplicative()
    {
        BlendState s;
        s.enabled = true;
        // With DstColor for the source and Zero for the destination, the sum is source ×
        // destination + destination × 0.
        s.srcColor = BlendFactor::DstColor;
        s.dstColor = BlendFactor::Zero;
        return s;
    }
};

struct DepthStencilState {
    bool depthTest = false;
    // Depth writes default to on while the depth test defaults to off.
    bool depthWrite = true;
    bool depthClamp = false;
    CompareFunction depthFunc = CompareFunction::Less;
    bool stencilTest = false;
    int32_t stencilRef = 0;
    // All bits set, so by default no stencil bit is masked out of writes or comparisons.
    uint32_t stencilMask = 0xFFFFFFFFu; // write mask and compare mask alike
    CompareFunction stencilFunc = CompareFunction::Always;
    StencilOperation stencilFail = StencilOperation::Keep;
    StencilOperation depthFail = StencilOperation::Keep;
    StencilOperation depthPass = StencilOperation::Keep;
};

struct RasterState {
    float pointSize = 1.0f;
    float lineWidth = 1.0f;
    // Culling is on by default and removes back faces, with counter-clockwise winding as front.
    bool cullEnabled = true;
    FrontFace frontFace = FrontFace::CounterClockwise;
    CullMode cullMode = CullMode::Back;
    bool scissorTest = false;
    bool clampVertexColor = true;
    bool clampFragmentColor = true;
    bool clampReadColor = true;
};

} // namespace corvane
