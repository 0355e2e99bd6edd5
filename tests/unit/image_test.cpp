#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "../support/other_formats.h"
#include "images.h"
#include "render/image.h"

namespace {

using Bytes = std::vector<unsigned char>;

TEST(Image, ConvertsEveryDecodedChannelCountToTheUploadsFormat) {
    struct Case {
        int from, to;
        Bytes source, converted;
    };
    // Two pixels each.
    const Case cases[] = {
        {1, 3, {10, 200}, {10, 10, 10, 200, 200, 200}},
        {1, 4, {10, 200}, {10, 10, 10, 255, 200, 200, 200, 255}},
        {2, 3, {10, 7, 200, 9}, {10, 10, 10, 200, 200, 200}},
        {2, 4, {10, 7, 200, 9}, {10, 10, 10, 7, 200, 200, 200, 9}},
        {3, 4, {1, 2, 3, 4, 5, 6}, {1, 2, 3, 255, 4, 5, 6, 255}},
        {4, 3, {1, 2, 3, 9, 4, 5, 6, 9}, {1, 2, 3, 4, 5, 6}},
        {3, 3, {1, 2, 3, 4, 5, 6}, {1, 2, 3, 4, 5, 6}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(convertChannels(c.source.data(), 2, 1, c.from, c.to), c.converted) << c.from << "->" << c.to;
        EXPECT_EQ(convertChannels(c.source.data(), 1, 2, c.from, c.to), c.converted) << "as a column";
    }
}

TEST(Image, RowsThatAreNotWholeWordsAreUnpackedByteAligned) {
    struct Case {
        int width, channels, alignment;
    };
    for (const Case c : {Case{512, 3, 4}, Case{4, 3, 4}, Case{5, 3, 1}, Case{1, 3, 1}, Case{5, 4, 4},
                         Case{3, 4, 4}, Case{2, 3, 1}, Case{8, 3, 4}}) {
        EXPECT_EQ(unpackAlignmentFor(c.width, c.channels), c.alignment) << c.width << "x" << c.channels;
    }
}

}  // namespace

namespace {

// What a decode gives for bytes of every kind, held to limits; a refused or undecodable image leaves the
// destination as it was.
TEST(ImageDecode, LimitsAndFormats) {
    struct Case {
        const char* name;
        std::string bytes;
        int channels;
        bool decodes;
        int width, height;
    };
    const std::vector<unsigned char> gray(6 * 4, 90);
    std::vector<Case> cases = {
        {"gray png to rgb", encodePng(6, 4, 1, gray), 3, true, 6, 4},
        {"rgb jpeg to rgba", encodeJpg(5, 3, 3, solidPixels(5, 3, {1, 2, 3})), 4, true, 5, 3},
        {"empty", "", 3, false, 0, 0},
        {"truncated", encodePng(6, 4, 1, gray).substr(0, 40), 3, false, 0, 0},
        {"not an image", "GIF? no: plain text", 3, false, 0, 0},
        {"header declaring 16000 x 16000", pngHeaderOnly(16000, 16000), 4, false, 0, 0},
        {"one side over the texture limit", pngHeaderOnly(16385, 1), 3, false, 0, 0},
        {"zero width", pngHeaderOnly(0, 5), 3, false, 0, 0},
    };
    // A format the decoder library reads but the program does not (only JPEG and PNG): refused.
    for (const OtherFormat& f : otherFormats()) cases.push_back({f.name, f.bytes, 3, false, 0, 0});
    const ImageLimits limits{16384, 64LL * 1024 * 1024};
    for (const Case& c : cases) {
        const std::optional<DecodedImage> image = decodeImageBytes(
            reinterpret_cast<const unsigned char*>(c.bytes.data()), c.bytes.size(), c.channels, limits);
        EXPECT_EQ(image.has_value(), c.decodes) << c.name;
        EXPECT_EQ(image ? image->width : 0, c.width) << c.name;
        EXPECT_EQ(image ? image->height : 0, c.height) << c.name;
        EXPECT_EQ(image && image->pixels != nullptr, c.decodes) << c.name;
    }
}

TEST(ImageDecode, ThePixelBudgetAndTheSideLimitBothHold) {
    const std::string png = encodePng(64, 32, 3, solidPixels(64, 32, {9, 8, 7}));
    const auto* bytes = reinterpret_cast<const unsigned char*>(png.data());
    struct Case {
        ImageLimits limits;
        bool decodes;
    };
    for (const Case c : {Case{{64, 2048}, true}, Case{{63, 2048}, false}, Case{{64, 2047}, false},
                         Case{{16384, 64LL << 20}, true}}) {
        EXPECT_EQ(decodeImageBytes(bytes, png.size(), 3, c.limits).has_value(), c.decodes)
            << c.limits.maxSide << " / " << c.limits.maxPixels;
    }
    const std::optional<DecodedImage> image = decodeImageBytes(bytes, png.size(), 4, {64, 2048});
    ASSERT_TRUE(image);
    EXPECT_EQ(image->pixels[0], 9);
    EXPECT_EQ(image->pixels[3], 255) << "converted to the upload's four channels";
}

}  // namespace

namespace {

// The hostile inputs kept in tests/fuzz_cases decode safely, with the program's limits, to both upload formats:
// every decoded byte is read back, which the sanitizer build checks against the buffer's real size.
TEST(ImageDecode, FuzzCasesDecodeSafely) {
    int cases = 0;
    for (const auto& entry : std::filesystem::directory_iterator(MAZEWALK_FUZZ_CASES)) {
        if (entry.path().extension() == ".md") continue;
        ++cases;
        const std::string bytes = readFile(entry.path().string());
        for (int channels : {3, 4}) {
            if (const std::optional<DecodedImage> image =
                    decodeImageBytes(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(), channels,
                                     {16384, 64LL << 20})) {
                volatile unsigned sum = 0;
                const std::size_t n = static_cast<std::size_t>(image->width) * image->height * channels;
                for (std::size_t k = 0; k < n; ++k) sum = sum + image->pixels[k];
            }
        }
    }
    EXPECT_GT(cases, 0) << "no case in " << MAZEWALK_FUZZ_CASES << ": the replay would check nothing";
}

}  // namespace
