#pragma once
// The one place the renderer's sources get their GL declarations: libepoxy resolves every function
// at its first call, for whichever context (GLX, EGL) is current.
#include <epoxy/gl.h>
