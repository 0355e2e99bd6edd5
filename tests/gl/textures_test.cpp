#include <chrono>
#include <string>
#include <vector>

#include <stb_image.h>

#include "files.h"
#include "gl_context.h"
#include "render/textures.h"

namespace {

// Samples a texture at one texture coordinate and level of detail by drawing it over the whole viewport. A
// level of detail above 0 is a minification, which the texture's min filter serves; 0 or below, its mag filter.
class Sampler {
public:
    Sampler() {
        const char* vs = "#version 330 core\n"
                         "void main() { vec2 p = vec2((gl_VertexID << 1) & 2, gl_VertexID & 2);\n"
                         "  gl_Position = vec4(p * 2.0 - 1.0, 0.0, 1.0); }\n";
        const char* fs = "#version 330 core\nuniform sampler2D tex; uniform vec2 uv; uniform float lod;\n"
                         "out vec4 colour; void main() { colour = textureLod(tex, uv, lod); }\n";
        program_ = glCreateProgram();
        for (auto [type, source] : {std::pair{GL_VERTEX_SHADER, vs}, std::pair{GL_FRAGMENT_SHADER, fs}}) {
            const GLuint s = glCreateShader(type);
            glShaderSource(s, 1, &source, nullptr);
            glCompileShader(s);
            glAttachShader(program_, s);
        }
        glLinkProgram(program_);
        glGenVertexArrays(1, &vertexArray_);
    }

    Pixel sample(GLuint texture, float u, float v, float lod = 0.0f) const {
        glUseProgram(program_);
        glBindVertexArray(vertexArray_);
        glActiveTexture(GL_TEXTURE0);
        glBindTexture(GL_TEXTURE_2D, texture);
        glUniform1i(glGetUniformLocation(program_, "tex"), 0);
        glUniform2f(glGetUniformLocation(program_, "uv"), u, v);
        glUniform1f(glGetUniformLocation(program_, "lod"), lod);
        glDrawArrays(GL_TRIANGLES, 0, 3);
        return readPixel(400, 300);
    }

private:
    GLuint program_ = 0;
    GLuint vertexArray_ = 0;
};

// 5 x 3 pixels, rows from the top of the picture: blue, green, red; each pixel given `channels` values.
std::vector<unsigned char> rowsPicture(int channels) {
    const unsigned char rows[3][4] = {{0, 0, 255, 255}, {0, 255, 0, 255}, {255, 0, 0, 255}};
    std::vector<unsigned char> pixels;
    for (int y = 0; y < 3; ++y) {
        for (int x = 0; x < 5; ++x) {
            if (channels >= 3) {
                pixels.insert(pixels.end(), rows[y], rows[y] + channels);
            } else {
                pixels.push_back(static_cast<unsigned char>(rows[y][0] | rows[y][1] >> 1));  // gray levels
                if (channels == 2) pixels.push_back(200);
            }
        }
    }
    return pixels;
}

enum class File { Real, Missing, Truncated, Rgb5x3Png, Rgb5x3Jpg, Gray5x3, GrayAlpha5x3, Rgba5x3 };

// The repository's file cut short where every version of the decoder refuses it: the crate before its frame
// header, so it never says its size (cut later, stb 2.28 and newer decode what is there: see the next
// test); the face within its compressed image data, a stream that a PNG decoder must have whole.
std::string truncated(const std::string& name) {
    const std::string whole = readFile(assetPath(name));
    return whole.substr(0, name == "container.jpg" ? jpegFrameHeaderOffset(whole) : 300);
}

void place(const TempDir& dir, const std::string& name, File file) {
    switch (file) {
    case File::Real: dir.copyAsset(name); break;
    case File::Missing: break;
    case File::Truncated: dir.write(name, truncated(name)); break;
    case File::Rgb5x3Png: dir.write(name, encodePng(5, 3, 3, rowsPicture(3))); break;
    case File::Rgb5x3Jpg: dir.write(name, encodeJpg(5, 3, 3, rowsPicture(3))); break;
    case File::Gray5x3: dir.write(name, encodePng(5, 3, 1, rowsPicture(1))); break;
    case File::GrayAlpha5x3: dir.write(name, encodePng(5, 3, 2, rowsPicture(2))); break;
    case File::Rgba5x3: dir.write(name, encodePng(5, 3, 4, rowsPicture(4))); break;
    }
}

struct TextureCase {
    const char* name;
    File container;
    File face;
    int failures;  // "Failed to load texture" lines
    int width, height;
};

void PrintTo(const TextureCase& c, std::ostream* os) { *os << c.name; }

class TextureFiles : public GlTest, public ::testing::WithParamInterface<TextureCase> {};

TEST_P(TextureFiles, ReportFailuresAndKeepTheLastDecodedSize) {
    const TextureCase& c = GetParam();
    TempDir dir;
    place(dir, "container.jpg", c.container);
    place(dir, "awesomeface.png", c.face);
    testing::internal::CaptureStdout();
    const Textures t = loadTextures(dir.file("container.jpg").c_str(), dir.file("awesomeface.png").c_str());
    const std::string out = testing::internal::GetCapturedStdout();

    std::string expected;
    for (int k = 0; k < c.failures; ++k) expected += "Failed to load texture\n";
    EXPECT_EQ(out, expected);
    EXPECT_EQ(t.ImageWidth, c.width);
    EXPECT_EQ(t.ImageHeight, c.height);
    EXPECT_NE(t.ContainerTexture, 0u);
    EXPECT_NE(t.FaceTexture, t.ContainerTexture);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));

    // A texture whose image did not decode has no image and samples as opaque black.
    const Sampler sampler;
    const bool containerFailed = c.container == File::Missing || c.container == File::Truncated;
    const bool faceFailed = c.face == File::Missing || c.face == File::Truncated;
    const Pixel container = sampler.sample(t.ContainerTexture, 0.5f, 0.5f);
    const Pixel face = sampler.sample(t.FaceTexture, 0.5f, 0.5f);
    if (containerFailed) {
        EXPECT_EQ(container.r + container.g + container.b, 0);
        EXPECT_EQ(container.a, 255);
    }
    if (faceFailed) {
        EXPECT_EQ(face.r + face.g + face.b, 0);
        EXPECT_EQ(face.a, 255);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Table, TextureFiles,
    ::testing::Values(TextureCase{"BothPresent", File::Real, File::Real, 0, 512, 384},
                      TextureCase{"FaceMissing", File::Real, File::Missing, 1, 512, 384},
                      TextureCase{"ContainerMissing", File::Missing, File::Real, 1, 512, 384},
                      TextureCase{"BothMissingKeepTheWindowsAspect", File::Missing, File::Missing, 2, 800, 600},
                      TextureCase{"ContainerTruncated", File::Truncated, File::Real, 1, 512, 384},
                      TextureCase{"FaceTruncated", File::Real, File::Truncated, 1, 512, 384},
                      TextureCase{"OddWidthJpegAndRgbFace", File::Rgb5x3Jpg, File::Rgb5x3Png, 0, 5, 3},
                      TextureCase{"GrayAndGrayAlpha", File::Gray5x3, File::GrayAlpha5x3, 0, 5, 3},
                      TextureCase{"RgbaContainer", File::Rgba5x3, File::Gray5x3, 0, 5, 3},
                      // The size is the image decoded last's: the face's, or the crate's without it.
                      TextureCase{"SizeFromTheFace", File::Rgb5x3Png, File::Real, 0, 512, 384},
                      TextureCase{"SizeFromTheCrateWithoutAFace", File::Rgb5x3Png, File::Missing, 1, 5, 3}),
    [](const ::testing::TestParamInfo<TextureCase>& info) { return std::string(info.param.name); });

// The crate cut off halfway, within its compressed picture, with no face: stb 2.27 (Debian 12) refuses it;
// 2.28 and newer (Debian 13) decode the part that is there and fill the rest in. The program takes the
// decoder's word either way. Refused: it is reported, samples black, and gives no size. Decoded: it is
// uploaded as decoded, unreported, the size is its own, and the picture's top, which the half holds, is the
// whole crate's.
class TexturePartialFile : public GlTest {};

TEST_F(TexturePartialFile, TheDecodersVerdictStands) {
    const std::string whole = readFile(assetPath("container.jpg"));
    const std::string half = whole.substr(0, whole.size() / 2);
    int width = 0, height = 0, channels = 0;
    ASSERT_EQ(stbi_info_from_memory(reinterpret_cast<const stbi_uc*>(half.data()), static_cast<int>(half.size()),
                                    &width, &height, &channels),
              1)
        << "the half has its frame header";
    stbi_uc* pixels = stbi_load_from_memory(reinterpret_cast<const stbi_uc*>(half.data()),
                                            static_cast<int>(half.size()), &width, &height, &channels, 0);
    const bool decodes = pixels != nullptr;
    stbi_image_free(pixels);

    TempDir wholeDir, halfDir;
    wholeDir.copyAsset("container.jpg");
    halfDir.write("container.jpg", half);
    testing::internal::CaptureStdout();
    const Textures reference = loadTextures(wholeDir.file("container.jpg").c_str(), wholeDir.file("none").c_str());
    testing::internal::GetCapturedStdout();
    testing::internal::CaptureStdout();
    const Textures t = loadTextures(halfDir.file("container.jpg").c_str(), halfDir.file("awesomeface.png").c_str());
    const std::string out = testing::internal::GetCapturedStdout();

    const Sampler sampler;
    const Pixel top = sampler.sample(t.ContainerTexture, 0.5f, 0.95f);
    if (decodes) {
        EXPECT_EQ(out, "Failed to load texture\n") << "the face alone";
        EXPECT_EQ(t.ImageWidth, 512);
        EXPECT_EQ(t.ImageHeight, 384);
        const Pixel expected = sampler.sample(reference.ContainerTexture, 0.5f, 0.95f);
        EXPECT_NEAR(top.r, expected.r, 2);
        EXPECT_NEAR(top.g, expected.g, 2);
        EXPECT_NEAR(top.b, expected.b, 2);
    } else {
        EXPECT_EQ(out, "Failed to load texture\nFailed to load texture\n");
        EXPECT_EQ(t.ImageWidth, 800) << "neither image gave a size";
        EXPECT_EQ(t.ImageHeight, 600);
        EXPECT_EQ(top.r + top.g + top.b, 0);
    }
    EXPECT_EQ(top.a, 255);
}

// Whatever the decoded channel count and row length, each texture holds the picture's pixels, bottom row
// first, and samples opaque: v = 0 is the bottom of the picture.
struct LayoutCase {
    const char* name;
    File file;
    bool asFace;
    Pixel bottom, top;
};

void PrintTo(const LayoutCase& c, std::ostream* os) { *os << c.name; }

class TextureLayout : public GlTest, public ::testing::WithParamInterface<LayoutCase> {};

TEST_P(TextureLayout, BottomRowFirstAndOpaque) {
    const LayoutCase& c = GetParam();
    TempDir dir;
    place(dir, c.asFace ? "awesomeface.png" : "container.jpg", c.file);
    testing::internal::CaptureStdout();
    const Textures t = loadTextures(dir.file("container.jpg").c_str(), dir.file("awesomeface.png").c_str());
    testing::internal::GetCapturedStdout();
    const GLuint texture = c.asFace ? t.FaceTexture : t.ContainerTexture;
    GLint alignment = 0;
    glGetIntegerv(GL_UNPACK_ALIGNMENT, &alignment);
    EXPECT_EQ(alignment, 4) << "the unpadded rows' alignment is not left behind for later uploads";

    glBindTexture(GL_TEXTURE_2D, texture);
    std::vector<unsigned char> stored(5 * 3 * 3);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glGetTexImage(GL_TEXTURE_2D, 0, GL_RGB, GL_UNSIGNED_BYTE, stored.data());
    for (int x = 0; x < 5; ++x) {
        const unsigned char* bottom = &stored[static_cast<std::size_t>(x) * 3];
        const unsigned char* top = &stored[static_cast<std::size_t>(2 * 5 + x) * 3];
        EXPECT_NEAR(bottom[0], c.bottom.r, 8) << x;
        EXPECT_NEAR(bottom[1], c.bottom.g, 8) << x;
        EXPECT_NEAR(bottom[2], c.bottom.b, 8) << x;
        EXPECT_NEAR(top[0], c.top.r, 8) << x;
        EXPECT_NEAR(top[1], c.top.g, 8) << x;
        EXPECT_NEAR(top[2], c.top.b, 8) << x;
    }
    const Sampler sampler;
    const Pixel low = sampler.sample(texture, 0.5f, 0.5f / 3.0f);
    EXPECT_NEAR(low.r, c.bottom.r, 8);
    EXPECT_NEAR(low.g, c.bottom.g, 8);
    EXPECT_NEAR(low.b, c.bottom.b, 8);
    EXPECT_EQ(low.a, 255) << "the store has no alpha";
}

INSTANTIATE_TEST_SUITE_P(
    Table, TextureLayout,
    ::testing::Values(LayoutCase{"RgbPngAsCrate", File::Rgb5x3Png, false, {255, 0, 0, 255}, {0, 0, 255, 255}},
                      LayoutCase{"RgbPngAsFace", File::Rgb5x3Png, true, {255, 0, 0, 255}, {0, 0, 255, 255}},
                      LayoutCase{"RgbaAsCrate", File::Rgba5x3, false, {255, 0, 0, 255}, {0, 0, 255, 255}},
                      LayoutCase{"RgbaAsFace", File::Rgba5x3, true, {255, 0, 0, 255}, {0, 0, 255, 255}},
                      LayoutCase{"GrayAsFace", File::Gray5x3, true, {255, 255, 255, 255}, {0, 0, 0, 255}},
                      LayoutCase{"GrayAlphaAsCrate", File::GrayAlpha5x3, false, {255, 255, 255, 255},
                                 {0, 0, 0, 255}}),
    [](const ::testing::TestParamInfo<LayoutCase>& info) { return std::string(info.param.name); });

// 8 x 8 pixels in 4 x 4 blocks of 2 x 2: block column c (from the left) and row r (from the bottom) are
// red 40 + 60 c and green 40 + 60 r. Block centres are at u, v = 0.125 + 0.25 k.
std::string blocksPicture() {
    std::vector<unsigned char> pixels;
    for (int y = 0; y < 8; ++y) {  // from the top of the picture
        for (int x = 0; x < 8; ++x) {
            const int c = x / 2, r = (7 - y) / 2;
            pixels.insert(pixels.end(), {static_cast<unsigned char>(40 + 60 * c),
                                         static_cast<unsigned char>(40 + 60 * r), 0});
        }
    }
    return encodePng(8, 8, 3, pixels);
}

// 8 x 8 pixels of one-pixel columns, white where the column is even, black where odd. Its first mipmap
// level and all smaller ones are an even gray.
std::string stripesPicture() {
    std::vector<unsigned char> pixels;
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x) pixels.insert(pixels.end(), 3, x % 2 == 0 ? 255 : 0);
    return encodePng(8, 8, 3, pixels);
}

struct WrapCase {
    float u, v;
    int column, row;  // the block that shows
};

// Beyond [0, 1] both coordinates mirror the picture every other repeat: 1 + d shows 1 - d, -d shows d.
// Wrapping would show d again, clamping the last block, and a border black.
const WrapCase kWrapCases[] = {
    {1.375f, 0.125f, 2, 0},   // mirrored 0.625; repeat 0.375 (column 1), clamp column 3
    {0.125f, 1.375f, 0, 2},   // the same along v
    {-0.375f, 0.625f, 1, 2},  // mirrored 0.375; repeat 0.625 (column 2), clamp column 0
    {2.375f, 0.125f, 1, 0},   // two repeats on: unmirrored again, where mirroring once would clamp (column 3)
    {1.375f, -0.375f, 2, 1},
};

// The stripes seen a quarter texel right of the centre of white column 2: linear within a level is
// 3/4 white + 1/4 black = 191, the nearest texel 255; every level from 1 on is 127.5.
struct FilterCase {
    float lod;
    int gray;
    const char* what;
};
const FilterCase kFilterCases[] = {
    {0.0f, 191, "magnified: linear between texels, not the nearest (255)"},
    {0.5f, 159, "halfway to level 1: the mean of 191 and 127.5, not one level's (191 or 127), nor the "
                "mean of nearest texels (191)"},
    {3.0f, 128, "a small level: the picture's average, where level 0 alone gives 191"},
};

TEST_F(GlTest, TexturesMirrorBeyondTheEdgesAndFilterTrilinearly) {
    TempDir dir;
    const std::string blocks = blocksPicture(), stripes = stripesPicture();
    const Sampler sampler;
    // Each picture as the crate and as the face, so both textures are seen under both checks.
    for (bool blocksAsCrate : {true, false}) {
        SCOPED_TRACE(blocksAsCrate ? "blocks as the crate" : "blocks as the face");
        dir.write("container.jpg", blocksAsCrate ? blocks : stripes);
        dir.write("awesomeface.png", blocksAsCrate ? stripes : blocks);
        const Textures t = loadTextures(dir.file("container.jpg").c_str(), dir.file("awesomeface.png").c_str());
        const GLuint blocksTexture = blocksAsCrate ? t.ContainerTexture : t.FaceTexture;
        const GLuint stripesTexture = blocksAsCrate ? t.FaceTexture : t.ContainerTexture;

        for (const WrapCase& w : kWrapCases) {
            const Pixel p = sampler.sample(blocksTexture, w.u, w.v);
            EXPECT_NEAR(p.r, 40 + 60 * w.column, 4) << "u " << w.u << " v " << w.v;
            EXPECT_NEAR(p.g, 40 + 60 * w.row, 4) << "u " << w.u << " v " << w.v;
        }
        const float u = (2.0f + 0.5f + 0.25f) / 8.0f;
        for (const FilterCase& f : kFilterCases) {
            const Pixel p = sampler.sample(stripesTexture, u, 0.5f, f.lod);
            EXPECT_NEAR(p.r, f.gray, 5) << "lod " << f.lod << ": " << f.what;
        }
    }
}

}  // namespace

namespace {

// Pictures too large to be textures are refused before they are decoded, like a file that does not decode:
// wider than the context's largest texture, or a small file declaring 16000 x 16000 pixels.
TEST_F(GlTest, ImagesTooLargeForATextureAreRefusedUndecoded) {
    GLint maxSide = 0;
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &maxSide);
    ASSERT_GT(maxSide, 0);
    TempDir dir;
    dir.write("container.jpg", encodePng(maxSide + 1, 1, 1, std::vector<unsigned char>(maxSide + 1, 128)));
    const std::string bomb = encodeBombPng(16000);
    ASSERT_LT(bomb.size(), 2u << 20) << "a small file";
    dir.write("awesomeface.png", bomb);
    testing::internal::CaptureStdout();
    const auto start = std::chrono::steady_clock::now();
    const Textures t = loadTextures(dir.file("container.jpg").c_str(), dir.file("awesomeface.png").c_str());
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "Failed to load texture\nFailed to load texture\n");
    EXPECT_EQ(t.ImageWidth, 800);
    EXPECT_EQ(t.ImageHeight, 600);
    EXPECT_LT(seconds, 1.0) << "nothing was decoded";

    // One pixel narrower is taken.
    dir.write("container.jpg", encodePng(maxSide, 1, 1, std::vector<unsigned char>(maxSide, 128)));
    testing::internal::CaptureStdout();
    const Textures u = loadTextures(dir.file("container.jpg").c_str(), dir.file("awesomeface.png").c_str());
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "Failed to load texture\n");
    EXPECT_EQ(u.ImageWidth, maxSide);
}

}  // namespace
