/* stb's image decoder and writer compiled for Windows: Debian's libstb, which the Linux build links, is a
   Linux library. The headers are Debian's own, staged by script/windows. */
/* The program reads JPEG and PNG only: the other formats' decoders are left out, so that no asset folder
   reaches them (src/render/image.cpp refuses them by their signature before stb sees them, as well). */
#define STBI_ONLY_JPEG
#define STBI_ONLY_PNG
#define STB_IMAGE_IMPLEMENTATION
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb_image.h>
#include <stb_image_write.h>
