/* Preloaded under apitrace by the GL call stream test. GLFW 3.4 opens the vendor-neutral GLX library,
 * libGLX.so.0, before libGL.so.1, and takes its glX functions from that handle. apitrace's wrapper answers
 * a dlopen of libGL.so or libGL.so.1 with itself but lets one of libGLX.so.0 through, so under GLFW 3.4 the
 * program would reach the driver past the wrapper and apitrace would record nothing (no trace file at all:
 * it creates one at the first call it sees). Here GLFW's dlopen of libGLX.so.0 becomes one of libGL.so.1,
 * made through the first dlopen in the lookup order, the wrapper's, so that the wrapper hands back itself.
 * GLFW 3.3 opens libGL.so.1 in the first place and never comes here. */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <string.h>

typedef void* (*Open)(const char*, int);

/* Set while this library's own call is in the wrapper, whose real dlopen comes back through here. */
static _Thread_local int redirecting;

void* dlopen(const char* file, int flags) {
    static Open next, first;
    if (!next) {
        /* dlsym's object pointer as a function pointer, copied bit for bit (ISO C has no cast between them). */
        void* found = dlsym(RTLD_NEXT, "dlopen");
        memcpy(&next, &found, sizeof next);
        found = dlsym(RTLD_DEFAULT, "dlopen");
        memcpy(&first, &found, sizeof first);
    }
    if (redirecting || !file || strcmp(file, "libGLX.so.0") != 0) return next(file, flags);
    redirecting = 1;
    void* handle = first("libGL.so.1", flags);
    redirecting = 0;
    return handle;
}
