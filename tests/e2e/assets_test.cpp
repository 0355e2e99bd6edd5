#include <string>

#include <gtest/gtest.h>
#include <stb_image.h>

#include "files.h"
#include "xserver.h"

namespace {

// The committed images are the generator's output, byte for byte: a rerun reproduces them.
TEST(Assets, GeneratorReproducesTheCommittedImages) {
    TempDir out;
    const CommandResult made = runCommand({MAZEWALK_MAKE_TEXTURES, out.path()}, "");
    ASSERT_EQ(made.status, 0);
    for (const char* name : {"container.jpg", "awesomeface.png"}) {
        const std::string fresh = readFile(out.file(name));
        ASSERT_FALSE(fresh.empty()) << name;
        EXPECT_TRUE(fresh == readFile(assetPath(name))) << name << " differs from a fresh generation";
    }
}

// The README's map is drawn from the grid the program draws: regenerated, it is the committed file.
TEST(Assets, MapPictureComesFromTheProgramsGrid) {
    TempDir out;
    const CommandResult made = runCommand(
        {MAZEWALK_MAKE_MAP, assetPath("container.jpg"), assetPath("awesomeface.png"), out.file("map.png")}, "");
    ASSERT_EQ(made.status, 0);
    const std::string fresh = readFile(out.file("map.png"));
    ASSERT_FALSE(fresh.empty());
    EXPECT_TRUE(fresh == readFile(assetPath("docs/map.png")))
        << "docs/map.png differs from the grid's picture: rerun script/screenshots";
}

TEST(Assets, ImagesDecodeWithTheirChannelsAndProportions) {
    struct Case {
        const char* name;
        int channels;
        int aspectWidth, aspectHeight;
    };
    for (const Case c : {Case{"container.jpg", 3, 4, 3}, Case{"awesomeface.png", 4, 4, 3}}) {
        const std::string bytes = readFile(assetPath(c.name));
        int width = 0, height = 0, channels = 0;
        unsigned char* pixels =
            stbi_load_from_memory(reinterpret_cast<const unsigned char*>(bytes.data()),
                                  static_cast<int>(bytes.size()), &width, &height, &channels, 0);
        ASSERT_NE(pixels, nullptr) << c.name;
        EXPECT_EQ(channels, c.channels) << c.name;
        EXPECT_EQ(width * c.aspectHeight, height * c.aspectWidth) << c.name;
        if (c.channels == 3) {
            EXPECT_EQ(width % 4, 0) << "RGB rows are whole words at the default alignment";
        }
        if (c.channels == 4) {
            // Transparent outside the face, opaque at its centre.
            EXPECT_EQ(pixels[3], 0) << "corner";
            EXPECT_EQ(pixels[(static_cast<std::size_t>(height / 2) * width + width / 2) * 4 + 3], 255);
        }
        stbi_image_free(pixels);
    }
}

}  // namespace
