#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "files.h"
#include "other_formats.h"
#include "program_run.h"
#include "xserver.h"

namespace {

// The start-up messages before the first trace block, reduced to their heads: the read, compile and link
// reports by type, and the texture failures. Driver logs and separators are left out.
std::vector<std::string> startupHeads(const std::string& out) {
    std::vector<std::string> heads;
    std::istringstream lines(out.substr(0, out.find("ball: \n")));
    std::string l;
    const std::string compile = "ERROR::SHADER_COMPILATION_ERROR of type: ";
    const std::string link = "ERROR::PROGRAM_LINKING_ERROR of type: ";
    while (std::getline(lines, l)) {
        if (l.rfind("ERROR::SHADER::FILE_NOT_SUCCESSFULLY_READ: ", 0) == 0) heads.push_back("READ");
        if (l.rfind(compile, 0) == 0) heads.push_back("COMPILE " + l.substr(compile.size()));
        if (l.rfind(link, 0) == 0) heads.push_back("LINK " + l.substr(link.size()));
        if (l == "Failed to load texture") heads.push_back("TEXTURE");
    }
    return heads;
}

std::string withNul(const std::string& source) {
    const std::size_t line = source.find('\n') + 1;
    return source.substr(0, line) + std::string(1, '\0') + source.substr(line);
}

// What stands at the asset's path: its bytes, nothing, or something that is not a regular file.
enum class Put { Bytes, Missing, Directory, LinkToDevZero, LinkToDevNull, Fifo };

struct BadFile {
    const char* name;
    const char* file;  // one of the four asset names
    Put put;
    std::string bytes;
    std::vector<std::string> heads;
};

void PrintTo(const BadFile& c, std::ostream* os) { *os << c.name; }

std::vector<BadFile> badFiles() {
    const std::string vertex = readFile(assetPath("vertexshader.vs"));
    const std::string fragment = readFile(assetPath("fragmentshader.glsl"));
    const std::string crate = readFile(assetPath("container.jpg"));
    const std::vector<std::string> texture = {"TEXTURE"};
    const std::vector<std::string> unread = {"READ", "COMPILE VERTEX", "COMPILE FRAGMENT", "LINK PROGRAM"};
    const std::vector<OtherFormat> others = otherFormats();
    const auto other = [&](const std::string& name) {
        return std::find_if(others.begin(), others.end(), [&](const OtherFormat& f) { return f.name == name; })
            ->bytes;
    };
    return {
        {"MissingCrate", "container.jpg", Put::Missing, "", texture},
        {"EmptyFace", "awesomeface.png", Put::Bytes, "", texture},
        // Cut before its frame header, where every decoder version refuses it (stb 2.28 and newer decode a
        // crate cut later in part).
        {"TruncatedCrate", "container.jpg", Put::Bytes, crate.substr(0, jpegFrameHeaderOffset(crate)), texture},
        {"JpegNamedPng", "awesomeface.png", Put::Bytes, crate, {}},
        {"GrayFace", "awesomeface.png", Put::Bytes, encodePng(8, 6, 1, solidPixels(8, 6, {99})), {}},
        {"GrayAlphaCrate", "container.jpg", Put::Bytes, encodePng(6, 6, 2, solidPixels(6, 6, {99, 7})), {}},
        {"SixteenBitFace", "awesomeface.png", Put::Bytes, encodePng16(8, 6), {}},
        {"PaletteCrate", "container.jpg", Put::Bytes, encodePalettePng(7, 5), {}},
        {"OddWidthCrate", "container.jpg", Put::Bytes, encodeJpg(5, 3, 3, solidPixels(5, 3, {1, 2, 3})), {}},
        {"OddWidthRgbFace", "awesomeface.png", Put::Bytes, encodePng(7, 5, 3, solidPixels(7, 5, {4, 5, 6})), {}},
        // Not regular files: each refused at once, without a read (a FIFO with no writer would hold the open
        // for ever, a device would be read as whatever it gives), and reported as an unreadable file is.
        {"DirectoryForCrate", "container.jpg", Put::Directory, "", texture},
        {"FifoForCrate", "container.jpg", Put::Fifo, "", texture},
        {"FifoForFace", "awesomeface.png", Put::Fifo, "", texture},
        {"DevZeroForFace", "awesomeface.png", Put::LinkToDevZero, "", texture},
        {"FifoForVertexShader", "vertexshader.vs", Put::Fifo, "", unread},
        {"FifoForFragmentShader", "fragmentshader.glsl", Put::Fifo, "", unread},
        {"DevNullForVertexShader", "vertexshader.vs", Put::LinkToDevNull, "", unread},
        {"DirectoryForFragmentShader", "fragmentshader.glsl", Put::Directory, "", unread},
        {"DevZeroForVertexShader", "vertexshader.vs", Put::LinkToDevZero, "", unread},
        {"BombFace", "awesomeface.png", Put::Bytes, encodeBombPng(16000), texture},
        // A picture the decoder library could read, in a format the program does not: refused before it is
        // decoded, as an unreadable one is, whichever of the two names it has.
        {"PpmCrate", "container.jpg", Put::Bytes, other("Ppm"), texture},
        {"TgaFace", "awesomeface.png", Put::Bytes, other("Tga"), texture},
        {"PsdCrate", "container.jpg", Put::Bytes, other("Psd"), texture},
        {"GifFace", "awesomeface.png", Put::Bytes, other("Gif"), texture},
        {"HdrCrate", "container.jpg", Put::Bytes, other("Hdr"), texture},
        {"BmpFace", "awesomeface.png", Put::Bytes, other("Bmp"), texture},
        {"MissingVertexShader", "vertexshader.vs", Put::Missing, "", unread},
        // The source ends at the NUL: only the version line is left, which is no shader.
        {"FragmentShaderWithNul", "fragmentshader.glsl", Put::Bytes, withNul(fragment),
         {"COMPILE FRAGMENT", "LINK PROGRAM"}},
        {"VertexShaderWithBom", "vertexshader.vs", Put::Bytes, "\xEF\xBB\xBF" + vertex,
         {"COMPILE VERTEX", "LINK PROGRAM"}},
        {"FragmentCompileError", "fragmentshader.glsl", Put::Bytes, fragment + "\nthis is not glsl\n",
         {"COMPILE FRAGMENT", "LINK PROGRAM"}},
        {"FragmentLinkError", "fragmentshader.glsl", Put::Bytes,
         "#version 330 core\nout vec4 FragColor;\nvoid helper() { FragColor = vec4(1.0); }\n", {"LINK PROGRAM"}},
    };
}

class BadAssets : public ::testing::TestWithParam<BadFile> {};

// A writer waiting on a FIFO: its open returns once anything opens the FIFO for reading. The program must
// refuse a path that is not a regular file without opening it (opening some devices acts on them), so the
// writer is released only by release(), the test's own reader, after the run.
class FifoWriter {
public:
    explicit FifoWriter(std::string path) : path_(std::move(path)), thread_([this] {
        const int fd = open(path_.c_str(), O_WRONLY | O_CLOEXEC);
        openedBeforeRelease_ = !releasing_.load();
        if (fd != -1) close(fd);
    }) {}
    ~FifoWriter() { release(); }
    // Opens the reading end itself, which lets the writer's open return; true when something opened it first.
    bool release() {
        if (!thread_.joinable()) return openedBeforeRelease_;
        releasing_ = true;
        const int fd = open(path_.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
        thread_.join();
        if (fd != -1) close(fd);
        return openedBeforeRelease_;
    }

private:
    std::string path_;
    std::atomic<bool> releasing_{false};
    bool openedBeforeRelease_ = false;
    std::thread thread_;
};

// Each bad file gives the program's own fixed messages and nothing else goes wrong: the frame loop runs,
// the trace keeps coming in whole blocks, and ESC ends the run with status 0. A FIFO is never opened.
TEST_P(BadAssets, ReportedAndTheLoopRunsOn) {
    const BadFile& c = GetParam();
    XServer server;
    ASSERT_FALSE(server.display().empty());
    TempDir root;
    for (const std::string& name : kAssetNames)
        if (name != c.file) root.copyAsset(name);
    switch (c.put) {
    case Put::Bytes: root.write(c.file, c.bytes); break;
    case Put::Missing: break;
    case Put::Directory: std::filesystem::create_directory(root.file(c.file)); break;
    case Put::LinkToDevZero: std::filesystem::create_symlink("/dev/zero", root.file(c.file)); break;
    case Put::LinkToDevNull: std::filesystem::create_symlink("/dev/null", root.file(c.file)); break;
    case Put::Fifo: ASSERT_EQ(mkfifo(root.file(c.file).c_str(), 0644), 0); break;
    }
    std::unique_ptr<FifoWriter> writer;
    if (c.put == Put::Fifo) {
        writer = std::make_unique<FifoWriter>(root.file(c.file));
        // Time for the writer to reach its waiting open: a reader that came and went before it would go unseen.
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
    }
    ProgramRun run(server.display(), root);
    ASSERT_FALSE(run.waitForWindow().empty());
    ASSERT_TRUE(run.waitForFrames(50));
    const std::size_t frames = parseTrace(run.output().substr(run.output().find("ball: \n"))).size();
    ASSERT_TRUE(run.waitForFrames(frames + 50)) << "the trace keeps coming";
    EXPECT_TRUE(run.running());
    EXPECT_EQ(run.quit(), 0);
    if (writer) {
        EXPECT_FALSE(writer->release()) << "the program opened the FIFO " << c.file << " before refusing it";
    }

    const std::string out = run.output();
    EXPECT_EQ(startupHeads(out), c.heads) << out.substr(0, out.find("ball: \n"));
    bool wellFormed = false;
    parseTrace(out.substr(out.find("ball: \n")), &wellFormed);
    EXPECT_TRUE(wellFormed);
    EXPECT_EQ(readFile(root.file("stderr.txt")).find("rror"), std::string::npos) << readFile(root.file("stderr.txt"));
}

INSTANTIATE_TEST_SUITE_P(Table, BadAssets, ::testing::ValuesIn(badFiles()),
                         [](const ::testing::TestParamInfo<BadFile>& info) { return std::string(info.param.name); });

// Images at the pixel budget's edge (64 Mpx, 8192 x 8192) in the forms whose decode needs the most
// memory, made by ImageMagick: the program's whole peak, decoder, upload and driver together, stays under
// the bound src/render/image.h states, and the walk starts.
TEST(Hostile, ImagesAtThePixelBudgetStayUnderTheStatedPeak) {
    constexpr long kStatedPeakMiB = 1600;  // the bound src/render/image.h states
    struct Case {
        const char* name;
        const char* crate;  // ImageMagick's arguments for container.jpg, or nullptr for the committed one
        const char* face;   // the same for awesomeface.png
    };
    const char* const progressiveCrate = "-quality 90 -interlace JPEG";
    const char* const wideFace = "-alpha set -channel A -evaluate set 50% -depth 16";  // 16-bit RGBA
    const Case cases[] = {
        {"a baseline JPEG crate", "-quality 90", nullptr},
        {"a progressive JPEG crate", progressiveCrate, nullptr},
        {"an 8-bit RGBA PNG face", nullptr, "-alpha set -channel A -evaluate set 50% -depth 8"},
        {"a 16-bit RGBA PNG face", nullptr, wideFace},
        {"both, at their largest", progressiveCrate, wideFace},
    };
    XServer server;
    ASSERT_FALSE(server.display().empty());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir root;
        for (const std::string& name : kAssetNames) {
            const char* made = name == "container.jpg" ? c.crate : name == "awesomeface.png" ? c.face : nullptr;
            if (made == nullptr) {
                root.copyAsset(name);
                continue;
            }
            const std::string command = std::string("convert -size 8192x8192 gradient:red-blue ") + made + " '" +
                                        root.file(name) + "'";
            ASSERT_EQ(std::system(command.c_str()), 0) << command;
        }
        ProgramRun run(server.display(), root);
        ASSERT_FALSE(run.waitForWindow(60.0).empty());
        ASSERT_TRUE(run.waitForFrames(3, 60.0));
        EXPECT_EQ(run.quit(), 0);
        EXPECT_EQ(startupHeads(run.output()), std::vector<std::string>{}) << "the image is decoded, not refused";
        EXPECT_LT(run.peakKilobytes() / 1024, kStatedPeakMiB) << "peak " << run.peakKilobytes() / 1024 << " MiB";
        std::cout << c.name << ": peak " << run.peakKilobytes() / 1024 << " MiB\n";
    }
}

// With standard output closed the display connection could take descriptor 1 and receive the trace; the
// program gives the closed descriptor to /dev/null first and runs as usual.
TEST(Hostile, ClosedStandardOutputRunsAsUsual) {
    XServer server;
    ASSERT_FALSE(server.display().empty());
    TempDir root;
    placeAllAssets(root);
    ProgramOptions options;
    options.closeStdout = true;
    ProgramRun run(server.display(), root, options);
    const std::string window = run.waitForWindow();
    ASSERT_FALSE(window.empty());
    // No trace to count frames by: H is held until the window shows wire-frame (the clear colour over most
    // of it), drawn frames that took in a key. A program that wrote its trace into the display connection
    // would be gone by then. The screenshots are the polling interval.
    run.keyDown("h");
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (clearColourShare(loadPicture(run.screenshot("wire"))) <= 0.3 && std::chrono::steady_clock::now() < deadline) {
    }
    run.keyUp("h");
    EXPECT_TRUE(run.running());
    const Picture wire = loadPicture(run.screenshot("wire"));
    EXPECT_EQ(wire.width, 800);
    EXPECT_EQ(run.quit(), 0);
}

long residentKilobytes(pid_t pid) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmRSS:", 0) == 0) return std::atol(line.c_str() + 6);
    return -1;
}

// Minutes of use: walking, turning, jumping, zooming, wire-frame on and off. Resident memory settles while
// the views are still new and does not grow after. The settling follows the walk, not the clock: the rounds
// tilt the view up by 4 degrees net every three, so it reaches the 89-degree stop by round 67, and the
// driver's memory grew up to about round 100 at every load tried (1 to 15 cores, busy or not; by under 4 MB),
// however many seconds that took (a loaded machine's 20 s were 63 rounds, all of them settling). So the first kWarmUpRounds rounds are left out, and of the rounds
// after, the median of the later half's samples stays within a few megabytes of the earlier half's (medians,
// because the driver's passing buffers come and go: samples flip between two levels a megabyte apart).
// MAZEWALK_SOAK_SECONDS sets the least length (CI runs it long); the run goes on until both halves hold
// kMeasuredRounds / 2 rounds. A round is 18 frames or more, so a leak of 64 KB a frame parts the two medians
// by some 60 MB at least.
TEST(Soak, MemoryStaysFlatUnderInput) {
    const char* setting = std::getenv("MAZEWALK_SOAK_SECONDS");
    const double seconds = setting ? std::atof(setting) : 20.0;
    constexpr int kWarmUpRounds = 120, kMeasuredRounds = 120;
    Session s;
    ASSERT_FALSE(s.window().empty());
    ProgramRun& run = *s.run;

    const auto round = [&](int k) {
        const char* walkKeys[] = {"w", "a", "s", "d"};
        run.keyDown(walkKeys[k % 4]);
        run.moveMouse(k % 2 ? 150 : -150, k % 3 ? 40 : -40, 50);
        run.holdKeyForFrames("space", 3);
        run.scroll(k % 2 ? 3 : -3);
        run.holdKeyForFrames(k % 2 ? "h" : "f", 3);
        run.waitForMoreFrames(10);  // the walk goes on a little longer
        run.keyUp(walkKeys[k % 4]);
    };
    const auto start = std::chrono::steady_clock::now();
    const auto elapsed = [&] { return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count(); };
    std::vector<long> measured;  // kB, sampled once a round after the warm-up
    int k = 0;
    std::size_t warmFrames = 0;
    while (k < kWarmUpRounds + kMeasuredRounds || elapsed() < seconds) {
        round(k++);
        const long rss = residentKilobytes(run.pid());
        ASSERT_GT(rss, 0);
        if (k == kWarmUpRounds) warmFrames = run.framesTraced();
        if (k > kWarmUpRounds) measured.push_back(rss);
    }
    const std::size_t measuredFrames = run.framesTraced() - warmFrames;
    run.holdKeyForFrames("f", 3);
    EXPECT_EQ(run.quit(), 0);
    const auto median = [](std::vector<long> v) {
        std::nth_element(v.begin(), v.begin() + static_cast<long>(v.size() / 2), v.end());
        return v[v.size() / 2];
    };
    const auto half = measured.begin() + static_cast<long>(measured.size() / 2);
    const long earlier = median({measured.begin(), half}), later = median({half, measured.end()});
    EXPECT_LT(later - earlier, 4096) << "resident memory grew from a median of " << earlier << " kB to " << later
                                     << " kB over " << measured.size() << " rounds (" << measuredFrames
                                     << " frames) after " << kWarmUpRounds << " rounds of warm-up";
}

}  // namespace
