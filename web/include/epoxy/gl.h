// The browser build's stand-in for libepoxy's header: WebGL2 is OpenGL ES 3.0, whose entry
// points emscripten links directly, so the renderer's GL code compiles unchanged.
#pragma once
#include <GLES3/gl3.h>

inline int epoxy_gl_version() { return 30; }
inline bool epoxy_is_desktop_gl() { return false; }

// WebGL2's getBufferSubData, which emscripten links under the desktop name: GLES 3.0 has no such
// entry point, but reading a pixel buffer back without mapping it needs one.
extern "C" void glGetBufferSubData(GLenum target, GLintptr offset, GLsizeiptr size, void* data);
