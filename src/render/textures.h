#pragma once

// The two textures and the size of the image decoded last, which the projection takes its aspect from.
struct Textures {
    unsigned int ContainerTexture = 0;
    unsigned int FaceTexture = 0;
    // The window's size until an image decodes, so the aspect ratio is 800/600 when neither does.
    int ImageWidth = 800;
    int ImageHeight = 600;
};

// Decodes both images (flipped: the first row uploaded is the picture's bottom) into GL_RGB textures with
// mirrored-repeat wrapping and trilinear mipmaps. An image that cannot be decoded, or is refused from its
// header as too large to be a texture, is reported with "Failed to load texture" and leaves its texture
// without an image. Needs a current context with the GL
// entry points loaded; leaves the face texture bound on unit 0.
Textures loadTextures(const char* containerPath = "../container.jpg",
                      const char* facePath = "../awesomeface.png");
