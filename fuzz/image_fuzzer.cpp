// The image path on untrusted bytes: the header read and its limits, the decode, and the conversion to each
// upload format. Every decoded byte is read back, so a buffer shorter than the upload would read is caught.
#include <cstddef>
#include <cstdint>

#include <stb_image.h>

#include "render/image.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const bool flipped = (stbi_set_flip_vertically_on_load(1), true);  // as the program decodes
    (void)flipped;
    const ImageLimits limits{16384, 64LL * 1024 * 1024};  // llvmpipe's texture limit, the program's budget
    for (int channels : {3, 4}) {
        const std::optional<DecodedImage> image = decodeImageBytes(data, size, channels, limits);
        if (!image) continue;
        const std::size_t bytes = static_cast<std::size_t>(image->width) * image->height * channels;
        volatile unsigned sum = 0;
        for (std::size_t k = 0; k < bytes; ++k) sum = sum + image->pixels[k];
        (void)unpackAlignmentFor(image->width, channels);
    }
    return 0;
}
