/* Preloaded in the sanitizer runs only: libraries are never unloaded, so LeakSanitizer can still name the
 * GL driver's and GLFW's frames at exit, and their own allocations can be suppressed by library name. */
int dlclose(void* handle) {
    (void)handle;
    return 0;
}
