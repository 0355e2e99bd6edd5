// Maze files that are no regular file, as POSIX has them: refused without waiting on them.
#include <string>

#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "maze/maze_file.h"

namespace {

TEST(MazeLoadPosix, FifoAndDeviceRefusedWithoutWaiting) {
    const std::string fifo = "/tmp/mazewalk-maze-fifo-" + std::to_string(getpid());
    unlink(fifo.c_str());
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    // A FIFO with no writer would hold an open for reading forever; /dev/zero would never end.
    for (const std::string& path : {fifo, std::string("/dev/zero"), std::string("/dev/null")}) {
        std::string error;
        EXPECT_FALSE(loadMazeFile(path, error)) << path;
        EXPECT_EQ(error, path + ": not a regular file (a FIFO, a device or a socket), not read");
    }
    unlink(fifo.c_str());
}

}  // namespace
