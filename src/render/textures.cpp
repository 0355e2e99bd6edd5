#include "render/textures.h"

#include <iostream>
#include <vector>

#include <glad/gl.h>
#include <stb_image.h>

#include "render/image.h"

// Creates a texture on unit 0 and uploads the image at path with pixelFormat (GL_RGB or GL_RGBA) into a
// GL_RGB store. width and height change only when the image decodes.
static unsigned int loadTexture(const char* path, GLenum pixelFormat, int& width, int& height) {
    unsigned int texture = 0;
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_MIRRORED_REPEAT);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_MIRRORED_REPEAT);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);

    int decodedWidth = 0;
    int decodedHeight = 0;
    int channels = 0;
    unsigned char* data = stbi_load(path, &decodedWidth, &decodedHeight, &channels, 0);
    if (data) {
        width = decodedWidth;
        height = decodedHeight;
        const int uploadChannels = pixelFormat == GL_RGBA ? 4 : 3;
        // The upload reads exactly width x height pixels of uploadChannels bytes, so a decode at another
        // channel count is converted first, and rows that are not a multiple of 4 bytes go up unpadded.
        std::vector<unsigned char> converted;
        const unsigned char* pixels = data;
        if (channels != uploadChannels) {
            converted = convertChannels(data, width, height, channels, uploadChannels);
            pixels = converted.data();
        }
        const int alignment = unpackAlignmentFor(width, uploadChannels);
        if (alignment != 4) glPixelStorei(GL_UNPACK_ALIGNMENT, alignment);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGB, width, height, 0, pixelFormat, GL_UNSIGNED_BYTE, pixels);
        if (alignment != 4) glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
        glGenerateMipmap(GL_TEXTURE_2D);
    } else {
        std::cout << "Failed to load texture" << std::endl;
    }
    stbi_image_free(data);
    return texture;
}

Textures loadTextures(const char* containerPath, const char* facePath) {
    Textures textures;
    stbi_set_flip_vertically_on_load(1);
    textures.ContainerTexture = loadTexture(containerPath, GL_RGB, textures.ImageWidth, textures.ImageHeight);
    textures.FaceTexture = loadTexture(facePath, GL_RGBA, textures.ImageWidth, textures.ImageHeight);
    return textures;
}
