/* stb's image decoder and writer compiled for Windows: Debian's libstb, which the Linux build links, is a
   Linux library. The headers are Debian's own, staged by script/windows. */
#define STB_IMAGE_IMPLEMENTATION
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb_image.h>
#include <stb_image_write.h>
