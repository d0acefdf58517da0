#pragma once
// OpenGL's header. Windows' GL/gl.h leans on macros of windows.h (APIENTRY, WINGDIAPI), so there
// windows.h comes first.

#ifdef _WIN32
#ifndef NOMINMAX
#define NOMINMAX
#endif
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>
#endif
#include <GL/gl.h>
