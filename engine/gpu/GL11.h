#pragma once

#include <GL/glew.h>

namespace corvane {

// The OpenGL 1.1 entry points the GPU layer calls. Later entry points are
// GLEW's function pointers; these are plain library functions, so the GPU
// layer reaches them through this table of pointers instead, which lets a
// test put recording shims in front of every GL call the layer makes.
// The table starts out pointing at the library's functions.
struct GL11Functions {
    decltype(&::glEnable) glEnable = &::glEnable;
    decltype(&::glDisable) glDisable = &::glDisable;
    decltype(&::glBlendFunc) glBlendFunc = &::glBlendFunc;
    decltype(&::glColorMask) glColorMask = &::glColorMask;
    decltype(&::glDepthFunc) glDepthFunc = &::glDepthFunc;
    decltype(&::glDepthMask) glDepthMask = &::glDepthMask;
    decltype(&::glStencilOp) glStencilOp = &::glStencilOp;
    decltype(&::glStencilMask) glStencilMask = &::glStencilMask;
    decltype(&::glStencilFunc) glStencilFunc = &::glStencilFunc;
    decltype(&::glFrontFace) glFrontFace = &::glFrontFace;
    decltype(&::glCullFace) glCullFace = &::glCullFace;
    decltype(&::glPointSize) glPointSize = &::glPointSize;
    decltype(&::glLineWidth) glLineWidth = &::glLineWidth;
    decltype(&::glMatrixMode) glMatrixMode = &::glMatrixMode;
    decltype(&::glColorMaterial) glColorMaterial = &::glColorMaterial;
    decltype(&::glDrawBuffer) glDrawBuffer = &::glDrawBuffer;
    decltype(&::glReadBuffer) glReadBuffer = &::glReadBuffer;
    decltype(&::glViewport) glViewport = &::glViewport;
    decltype(&::glScissor) glScissor = &::glScissor;
    decltype(&::glGenTextures) glGenTextures = &::glGenTextures;
    decltype(&::glDeleteTextures) glDeleteTextures = &::glDeleteTextures;
    decltype(&::glBindTexture) glBindTexture = &::glBindTexture;
    decltype(&::glTexParameteri) glTexParameteri = &::glTexParameteri;
    decltype(&::glTexImage1D) glTexImage1D = &::glTexImage1D;
    decltype(&::glTexImage2D) glTexImage2D = &::glTexImage2D;
    decltype(&::glPixelStorei) glPixelStorei = &::glPixelStorei;
    decltype(&::glGetIntegerv) glGetIntegerv = &::glGetIntegerv;
    decltype(&::glIsEnabled) glIsEnabled = &::glIsEnabled;
};

extern GL11Functions gl11;

} // namespace corvane
