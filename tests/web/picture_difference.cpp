// picture_difference A.png B.png: how far two pictures are apart, by the suite's own comparison
// (comparePictures): "mean=M far=F" (the mean absolute channel difference, and the share of pixels with a
// channel off by more than 32), or a line saying why they cannot be compared, with status 1.
#include <cstdio>

#include "images.h"

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: picture_difference A.png B.png\n");
        return 2;
    }
    const Picture a = loadPicture(argv[1]);
    const Picture b = loadPicture(argv[2]);
    if (a.width == 0 || b.width == 0 || a.width != b.width || a.height != b.height) {
        std::printf("sizes %dx%d and %dx%d\n", a.width, a.height, b.width, b.height);
        return 1;
    }
    const PictureDifference d = comparePictures(a, b);
    std::printf("mean=%.4f far=%.6f\n", d.meanAbsolute, d.farShare);
    return 0;
}
