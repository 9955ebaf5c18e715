/*
 * Loads a JPEG into a texture and draws it as one quad stretched over the whole viewport. fadeOut
 * reuses that quad with blending to fade it to black, calling the caller's present after each
 * frame. draw and fadeOut do nothing when no picture was loaded.
 */
#include "app/LoadingScreen.h"

#include "loaders/JPEGLoader.h"

#include <GL/glew.h>
#include <SDL.h>

namespace orvo {

using namespace corvane;

bool LoadingScreen::load(const std::string& path)
{
    Ref<JPEGLoader> loader(new JPEGLoader());
    picture_ = loader->loadFromFile(path);
    if (!picture_)
        return false;
    // Shown at its own size or scaled: one level, filtered, not repeated.
    SamplerParams params = picture_->samplerParams();
    params.magFilter = TextureFilter::Linear;
    params.minFilter = TextureFilter::Linear;
    params.wrapS = TextureWrap::ClampToEdge;
    params.wrapT = TextureWrap::ClampToEdge;
    picture_->bind();
    picture_->setSamplerParams(params);
    picture_->unbind();
    return true;
}

void LoadingScreen::drawQuad()
{
    // The unit orthographic projection maps 0..1 onto the viewport, so the quad's corners are the
    // viewport's corners whatever its size in pixels; both matrices are reset, replacing whatever
    // the caller had set.
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(0.0, 1.0, 0.0, 1.0, -1.0, 1.0);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    picture_->bind();
    glBegin(GL_QUADS);
    // Texture coordinates equal the vertex positions, so the texture's first row lands on the
    // bottom edge.
    glTexCoord2f(1.0f, 1.0f);
    glVertex2f(1.0f, 1.0f);
    glTexCoord2f(0.0f, 1.0f);
    glVertex2f(0.0f, 1.0f);
    glTexCoord2f(0.0f, 0.0f);
    glVertex2f(0.0f, 0.0f);
    glTexCoord2f(1.0f, 0.0f);
    glVertex2f(1.0f, 0.0f);
    glEnd();
    picture_->unbind();
}

void LoadingScreen::draw()
{
    if (picture_)
        drawQuad();
}

void LoadingScreen::fadeOut(const std::function<void()>& present)
{
    if (!picture_)
        return;
    for (int i = 0; i < 100; ++i) {
        // i runs 0..99, so alpha falls in 99 equal steps from exactly 1 to exactly 0; for example,
        // i = 33 gives about 0.667.
        float alpha = 1.0f - static_cast<float>(i) / 99.0f;
        glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
        glClear(GL_COLOR_BUFFER_BIT);
        glEnable(GL_BLEND);
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        glColor4f(1.0f, 1.0f, 1.0f, alpha);
        drawQuad();
        glDisable(GL_BLEND);
        glBlendFunc(GL_ONE, GL_ONE);
        present();
        SDL_Delay(10);
    }
    // Restores opaque white so that a later draw is not left at the last alpha of 0.
    glColor4f(1.0f, 1.0f, 1.0f, 1.0f);
}

} // namespace orvo
