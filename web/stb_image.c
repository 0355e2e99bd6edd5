/* stb_image's implementation, from the same header the program is built against. On the desktop it comes
   compiled in Debian's libstb; the page has no such library, so the page compiles it in. */
#define STB_IMAGE_IMPLEMENTATION
#include <stb_image.h>
