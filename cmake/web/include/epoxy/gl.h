#pragma once
// The web build's stand-in for epoxy: WebGL 2 through emscripten's OpenGL ES 3.0 headers. The
// renderer asks only for what ES 3.0 has; multisampling is never turned on there.
#include <GLES3/gl3.h>

#ifndef GL_MULTISAMPLE
#define GL_MULTISAMPLE 0x809D
#endif
