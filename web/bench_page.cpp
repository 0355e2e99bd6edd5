// The page's benchmark companion (script/bench --web): the program itself, with one entry more that the
// benchmark calls between two frames to put the camera at one of the sweep's views, as frame_bench does on
// the desktop (bench/views.h). Not part of the site.
#include <cstring>

#include <emscripten.h>

#include "views.h"

// The view at the centre of cell (i, j) looking along heading ("+x", "-x", "+z" or "-z"); 0 when there is no
// such heading.
extern "C" EMSCRIPTEN_KEEPALIVE int benchPlaceView(int i, int j, const char* heading) {
    for (const Heading& h : kHeadings) {
        if (std::strcmp(h.name, heading) == 0) {
            placeCamera(i, j, h.yaw, camera.Fov);
            return 1;
        }
    }
    return 0;
}
