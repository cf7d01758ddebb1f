#pragma once
// The one place the renderer's sources get their GL declarations: libepoxy resolves every function
// at its first call, for whichever context (GLX, EGL) is current.
//
// In the browser build the same sources draw through WebGL 2 (OpenGL ES 3.0), whose header the
// toolchain ships; the few desktop calls they make get their ES form here.
#ifdef __EMSCRIPTEN__
#include <GLES3/gl3.h>
// EXT_depth_clamp's capability; the web window enables the extension when the browser has it.
#ifndef GL_DEPTH_CLAMP
#define GL_DEPTH_CLAMP 0x864F
#endif
// ES has only the plural form; a framebuffer's single draw buffer is the same call.
inline void glDrawBuffer(GLenum buffer) { glDrawBuffers(1, &buffer); }
#else
#include <epoxy/gl.h>
#endif
