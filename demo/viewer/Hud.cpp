/*
 * Draws the HUD panel each frame. countFrame updates the frame rate from steady-clock times, and
 * format builds the text. draw lays a translucent black rectangle sized from the font's metrics,
 * then one textured quad per character, advancing a pen along the baseline. load must succeed
 * first; until then draw only counts frames.
 */
#include "viewer/Hud.h"

#include "core/Matrix4.h"
#include "viewer/ScreenDrawing.h"

#include <GL/glew.h>

#include <algorithm>
#include <cstdio>

namespace orvo {

using namespace corvane;

bool Hud::load(int, int height, std::string* error)
{
    // Example: a 1080-pixel picture gives 36-pixel text; below 390 pixels the size stays at 13,
    // and above 1440 it stays at 48.
    float pixels = std::clamp(static_cast<float>(height) / 30.0f, 13.0f, 48.0f);
    noSamplers_ = makeRef<SamplerSet>();
    return font_.load(HudFont::defaultPath(), pixels, error);
}

void Hud::release()
{
    font_ = HudFont();
    noSamplers_.reset();
}

void Hud::format(char* out, size_t size, float beat, const char* scene, double fps, bool paused)
{
    char rate[24] = "--";
    if (fps > 0.0)
        std::snprintf(rate, sizeof rate, "%.1f", fps);
    std::snprintf(out, size, "beat %.2f  %s  %s fps%s", static_cast<double>(beat), scene, rate,
                  paused ? "  paused" : "");
}

void Hud::countFrame()
{
    // The rate over the last half second or so; until the first half second
    // is over, the rate of the latest frame.
    auto now = std::chrono::steady_clock::now();
    // A default time point means no frame yet, so the first call only starts the clocks.
    if (windowStart_ == std::chrono::steady_clock::time_point{}) {
        windowStart_ = now;
        lastFrame_ = now;
        return;
    }
    ++framesInWindow_;
    double seconds = std::chrono::duration<double>(now - windowStart_).count();
    // Example: 31 frames counted over 0.52 s give 59.6 fps, and the window restarts.
    if (seconds >= 0.5) {
        fps_ = framesInWindow_ / seconds;
        framesInWindow_ = 0;
        windowStart_ = now;
        measured_ = true;
    } else if (!measured_) {
        // Before the first full window, the rate is the reciprocal of the last frame's duration,
        // e.g. 16 ms gives 62.5.
        double frame = std::chrono::duration<double>(now - lastFrame_).count();
        fps_ = frame > 0.0 ? 1.0 / frame : 0.0;
    }
    lastFrame_ = now;
}

void Hud::draw(Device& device, int width, int height, float beat, const SceneIndex& scenes, bool paused)
{
    countFrame();
    // Frames are counted even when nothing can be drawn, so the rate stays current.
    if (!font_.loaded() || width <= 0 || height <= 0)
        return;
    const SceneIndex::Scene* scene = scenes.at(beat);
    char text[160];
    format(text, sizeof text, beat, scene ? scene->name.c_str() : "-", fps_, paused);

    // Pixel coordinates, y down, over the whole back buffer.
    ScreenDrawing screen(device, noSamplers_, width, height,
                         Matrix4::orthographic(0.0f, static_cast<float>(width), static_cast<float>(height), 0.0f,
                                               -1.0f, 1.0f));
    BlendState over;
    over.enabled = true;
    over.srcColor = BlendFactor::SrcAlpha;
    over.dstColor = BlendFactor::OneMinusSrcAlpha;
    // A source alpha factor of Zero with a destination factor of One leaves the back buffer's
    // alpha untouched while colour is blended.
    over.srcAlpha = BlendFactor::Zero;
    over.dstAlpha = BlendFactor::One;
    device.applyBlendState(over);

    const float margin = std::max(4.0f, font_.lineHeight() * 0.4f);
    const float pad = font_.lineHeight() * 0.3f;
    const float x0 = margin, y0 = margin;
    const float x1 = x0 + font_.width(text) + 2.0f * pad;
    const float y1 = y0 + font_.lineHeight() + 2.0f * pad;

    // The panel is drawn untextured, so the unit is cleared before it and the font is bound only
    // afterwards.
    device.unbindTexture(0, GL_TEXTURE_2D);
    glColor4f(0.0f, 0.0f, 0.0f, 0.6f);
    glBegin(GL_QUADS);
    glVertex2f(x0, y0);
    glVertex2f(x0, y1);
    glVertex2f(x1, y1);
    glVertex2f(x1, y0);
    glEnd();

    device.bindTexture(0, font_.texture());
    glColor4f(1.0f, 0.92f, 0.55f, 1.0f);
    float penX = x0 + pad;
    const float baseline = y0 + pad + font_.ascent();
    glBegin(GL_QUADS);
    for (const char* p = text; *p; ++p) {
        const HudFont::Glyph& g = font_.glyph(*p);
        // Glyph offsets are relative to the pen on the baseline with y down, matching the
        // projection above.
        float qx0 = penX + g.x0, qx1 = penX + g.x1, qy0 = baseline + g.y0, qy1 = baseline + g.y1;
        glTexCoord2f(g.u0, g.v0);
        glVertex2f(qx0, qy0);
        glTexCoord2f(g.u0, g.v1);
        glVertex2f(qx0, qy1);
        glTexCoord2f(g.u1, g.v1);
        glVertex2f(qx1, qy1);
        glTexCoord2f(g.u1, g.v0);
        glVertex2f(qx1, qy0);
        penX += g.advance;
    }
    glEnd();
    device.unbindTexture(0, GL_TEXTURE_2D);
}

} // namespace orvo
