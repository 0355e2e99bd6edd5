#include "render/textures.h"

#include <iostream>

#include <glad/gl.h>
#include <stb_image.h>

#include "platform/platform.h"
#include "render/gl_platform.h"
#include "render/image.h"

// Creates a texture on unit 0 and uploads the image at path with pixelFormat (GL_RGB or GL_RGBA) into a
// store of textureStoreFormat (GL_RGB on desktop GL). width and height change only when the image decodes.
// An image beyond the limits is refused before it is decoded, and reported like one that does not decode.
static unsigned int loadTexture(const char* path, GLenum pixelFormat, const ImageLimits& limits, int& width,
                                int& height) {
    unsigned int texture = 0;
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_MIRRORED_REPEAT);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_MIRRORED_REPEAT);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);

    // The upload reads exactly width x height pixels of its own channel count: the decode is converted to
    // it, and rows that are not a multiple of 4 bytes go up unpadded.
    const int channels = pixelFormat == GL_RGBA ? 4 : 3;
    if (const std::optional<DecodedImage> image = decodeImageFile(path, channels, limits)) {
        width = image->width;
        height = image->height;
        const int alignment = unpackAlignmentFor(width, channels);
        if (alignment != 4) glPixelStorei(GL_UNPACK_ALIGNMENT, alignment);
        glTexImage2D(GL_TEXTURE_2D, 0, static_cast<GLint>(textureStoreFormat(pixelFormat)), width, height, 0,
                     pixelFormat, GL_UNSIGNED_BYTE, image->pixels.get());
        if (alignment != 4) glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
        glGenerateMipmap(GL_TEXTURE_2D);
    } else {
        std::cout << "Failed to load texture" << std::endl;
        reportUnreadableAsset(path);
    }
    return texture;
}

Textures loadTextures(const char* containerPath, const char* facePath) {
    Textures textures;
    ImageLimits limits;
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &limits.maxSide);
    stbi_set_flip_vertically_on_load(1);
    textures.ContainerTexture =
        loadTexture(containerPath, GL_RGB, limits, textures.ImageWidth, textures.ImageHeight);
    textures.FaceTexture = loadTexture(facePath, GL_RGBA, limits, textures.ImageWidth, textures.ImageHeight);
    return textures;
}
