#include <vector>

#include <gtest/gtest.h>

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
