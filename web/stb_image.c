/* stb_image's implementation, from the same header the program is built against. On the desktop it comes
   compiled in Debian's libstb; the page has no such library, so the page compiles it in. */
/* JPEG and PNG only: the program reads no other format, so no asset folder reaches the other decoders
   (src/render/image.cpp also refuses them by their signature before stb sees them). */
#define STBI_ONLY_JPEG
#define STBI_ONLY_PNG
#define STB_IMAGE_IMPLEMENTATION
#include <stb_image.h>
