// The maze file's parser: every bad file one line naming the file, its line and column, and what is wrong;
// the good ones in each form an editor may save them.
#include <chrono>
#include <cstdio>
#include <random>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include <gtest/gtest.h>

#include "maze/maze_file.h"

namespace {

// Zero or fewer times gives an empty string.
std::string repeat(const std::string& text, int times) {
    std::string out;
    for (int k = 0; k < times; ++k) out += text;
    return out;
}

// The whole message is compared: name:line:column: text where one place is at fault, name: text
// where the file as a whole is. Lines and columns count from 1, and a byte-order mark takes no
// column, so the x of 11x after one is at column 3.
TEST(MazeFile, BadFilesSayWhereAndWhat) {
    // Each input passes one limit by one: wide has 1025 columns in its first row, and tall has
    // 1025 rows of only 3 cells.
    const std::string wide = repeat("1", kMaxMazeSide + 1) + "\n";
    const std::string tall = repeat("111\n", kMaxMazeSide + 1);
    struct Case {
        const char* what;
        std::string bytes;
        std::string message;
    };
    // Some literals are split after an escape because \x takes in every hex digit that follows,
    // and \0 would take in a following 1. The NUL case passes its length, 12, since a plain C
    // string would end at the NUL. Bytes that are not UTF-8 are reported at the first byte of
    // their sequence. C3 A9 decodes to U+00E9 and is named as a character, while F4 90 80 80 would
    // be 0x110000, one past the last code point, and ED A0 80 would be the surrogate 0xD800.
    const Case cases[] = {
        {"empty", "", "maze.txt: empty (a maze is at least 3 rows of 3 cells)"},
        {"a byte-order mark alone", "\xEF\xBB\xBF", "maze.txt: empty (a maze is at least 3 rows of 3 cells)"},
        {"line ends alone", "\n\r\n\n", "maze.txt: empty (a maze is at least 3 rows of 3 cells)"},
        {"a short row", "111\n10\n111\n",
         "maze.txt:2:3: this row has 2 cells where line 1 has 3 (every row must have the same)"},
        {"a long row", "111\n1001\n111\n",
         "maze.txt:2:4: this row has 4 cells where line 1 has 3 (every row must have the same)"},
        {"an empty line between rows", "111\n\n101\n111\n",
         "maze.txt:2:1: empty line (only the end of the file may have empty lines)"},
        {"an empty first line", "\n111\n101\n111\n",
         "maze.txt:1:1: empty line (only the end of the file may have empty lines)"},
        {"an unknown character", "111\n1x1\n111\n",
         "maze.txt:2:2: unknown character 'x' (expected 0, 1, 2, S or E)"},
        {"a lower-case s", "111\n1s1\n111\n", "maze.txt:2:2: unknown character 's' (expected 0, 1, 2, S or E)"},
        {"a 3", "111\n131\n111\n", "maze.txt:2:2: unknown character '3' (expected 0, 1, 2, S or E)"},
        {"a space", "111\n1 1\n111\n", "maze.txt:2:2: unknown character a space (expected 0, 1, 2, S or E)"},
        {"a trailing tab", "111\t\n101\n111\n",
         "maze.txt:1:4: unknown character a tab (expected 0, 1, 2, S or E)"},
        {"a carriage return alone", "111\r101\r111\r\n",
         "maze.txt:1:4: unknown character a carriage return without a line feed (expected 0, 1, 2, S or E)"},
        {"a NUL byte", std::string("111\n1\0" "1\n111\n", 12),
         "maze.txt:2:2: unknown character U+0000 (expected 0, 1, 2, S or E)"},
        {"a multibyte character", "1111\n10\xC3\xA9" "1\n1111\n",
         "maze.txt:2:3: unknown character '\xC3\xA9' U+00E9 (expected 0, 1, 2, S or E)"},
        {"a character beyond the BMP", "111\n1\xF0\x9F\x99\x82" "1\n111\n",
         "maze.txt:2:2: unknown character '\xF0\x9F\x99\x82' U+1F642 (expected 0, 1, 2, S or E)"},
        {"columns after a byte-order mark", "\xEF\xBB\xBF" "11x\n101\n111\n",
         "maze.txt:1:3: unknown character 'x' (expected 0, 1, 2, S or E)"},
        {"a byte that is no UTF-8", "111\n10\xFF\n111\n", "maze.txt:2:3: not UTF-8 text (byte 0xFF)"},
        {"a Latin-1 e acute", "111\n1\xE9" "1\n111\n", "maze.txt:2:2: not UTF-8 text (byte 0xE9)"},
        {"a stray continuation byte", "111\n1\x80" "1\n111\n", "maze.txt:2:2: not UTF-8 text (byte 0x80)"},
        {"a sequence cut by the line end", "111\n10\xC3\n111\n", "maze.txt:2:3: not UTF-8 text (byte 0xC3)"},
        {"a sequence cut by the file end", "111\n101\n11\xE2\x82", "maze.txt:3:3: not UTF-8 text (byte 0xE2)"},
        {"an overlong NUL", "111\n1\xC0\x80\n111\n", "maze.txt:2:2: not UTF-8 text (byte 0xC0)"},
        {"an overlong three bytes", "111\n1\xE0\x80\xB0\n111\n", "maze.txt:2:2: not UTF-8 text (byte 0xE0)"},
        {"a surrogate", "111\n1\xED\xA0\x80\n111\n", "maze.txt:2:2: not UTF-8 text (byte 0xED)"},
        {"beyond U+10FFFF", "111\n1\xF4\x90\x80\x80\n111\n", "maze.txt:2:2: not UTF-8 text (byte 0xF4)"},
        {"too many columns", wide + wide + wide,
         "maze.txt:1:1025: more than 1024 columns (the largest maze is 1024 x 1024)"},
        {"too many rows", tall, "maze.txt:1025:1: more than 1024 rows (the largest maze is 1024 x 1024)"},
        {"too narrow", "11\n10\n11\n", "maze.txt: 3 rows of 2 cells, too small (the smallest maze is 3 x 3)"},
        {"too few rows", "111\n101\n", "maze.txt: 2 rows of 3 cells, too small (the smallest maze is 3 x 3)"},
        {"no open cell", "111\n121\n111\n", "maze.txt: no open cell (a maze needs at least one 0, S or E)"},
        {"only the exit open", "111\n1E1\n111\n", "maze.txt: no open cell to start on (the only one is the exit E)"},
        {"two S", "1111\n1S01\n10S1\n1111\n", "maze.txt:3:3: a second S (the first is at line 2, column 2)"},
        {"two E", "11111\n1E0E1\n11111\n", "maze.txt:2:4: a second E (the first is at line 2, column 2)"},
        {"an exit walled off", "11111\n1S1E1\n11111\n",
         "maze.txt:2:4: the exit E cannot be reached from the start (line 2, column 2)"},
        {"an exit walled off from the first open cell", "11111\n1010E\n11111\n",
         "maze.txt:2:5: the exit E cannot be reached from the start (line 2, column 2)"},
    };
    for (const Case& c : cases) {
        // Starting from a filled string shows that a failed parse replaces the old message and
        // does not append to it.
        std::string error = "untouched";
        EXPECT_FALSE(parseMaze(c.bytes, "maze.txt", error)) << c.what;
        EXPECT_EQ(error, c.message) << c.what;
        // Holds the expected messages to the one-line rule too, since the check above has already
        // tied them to the error.
        EXPECT_EQ(error.find('\n'), std::string::npos) << c.what;
    }
}

TEST(MazeFile, GoodFilesInEachForm) {
    // 1024 rows of 1024 cells and two line-end bytes make 1024 * 1026 = 1050624 bytes. With every
    // cell open and no S, the start is the corner {0, 0}.
    const std::string largest = repeat(repeat("0", kMaxMazeSide) + "\r\n", kMaxMazeSide);
    struct Case {
        const char* what;
        std::string bytes;
        int rows, columns;
        MazeCell start;
        std::optional<MazeCell> exit;
        std::vector<std::uint8_t> cells;  // empty: not checked
    };
    const Case cases[] = {
        {"LF, a final line end, no S", "111\n101\n111\n", 3, 3, {1, 1}, std::nullopt, {1, 1, 1, 1, 0, 1, 1, 1, 1}},
        {"no final line end", "111\n101\n111", 3, 3, {1, 1}, std::nullopt, {}},
        {"CRLF with a byte-order mark", "\xEF\xBB\xBF" "1111\r\n1S01\r\n1E21\r\n1111\r\n", 4, 4, {1, 1},
         MazeCell{2, 1}, {1, 1, 1, 1, 1, 0, 0, 1, 1, 0, 2, 1, 1, 1, 1, 1}},
        {"mixed line ends", "111\r\n101\n111\r\n", 3, 3, {1, 1}, std::nullopt, {}},
        {"empty lines at the end", "111\n101\n111\n\n\r\n\n", 3, 3, {1, 1}, std::nullopt, {}},
        {"not square: 3 rows of 5", "11111\n10E01\n11111", 3, 5, {1, 1}, MazeCell{1, 2}, {}},
        {"not square: 5 rows of 3", "111\n101\n101\n1S1\n111\n", 5, 3, {3, 1}, std::nullopt, {}},
        {"no S: the first open cell in row order", "1111\n1101\n1001\n1111\n", 4, 4, {1, 2}, std::nullopt, {}},
        {"no S: the first open cell that is not the exit", "1111\n11E1\n1001\n1111\n", 4, 4, {2, 1},
         MazeCell{1, 2}, {}},
        {"an open border", "101\n1S1\n111\n", 3, 3, {1, 1}, std::nullopt, {}},
        {"the largest, CRLF", largest, kMaxMazeSide, kMaxMazeSide, {0, 0}, std::nullopt, {}},
    };
    for (const Case& c : cases) {
        std::string error;
        const std::optional<Maze> maze = parseMaze(c.bytes, "maze.txt", error);
        // A fatal check, because the lines below dereference the maze.
        ASSERT_TRUE(maze) << c.what << ": " << error;
        EXPECT_EQ(maze->rows, c.rows) << c.what;
        EXPECT_EQ(maze->columns, c.columns) << c.what;
        // The cells are one flat array with no gaps, so its size is rows times columns even when
        // the maze is not square.
        EXPECT_EQ(maze->cells.size(), static_cast<std::size_t>(c.rows) * c.columns) << c.what;
        EXPECT_EQ(maze->start, c.start) << c.what;
        EXPECT_EQ(maze->exit, c.exit) << c.what;
        if (!c.cells.empty()) {
            EXPECT_EQ(maze->cells, c.cells) << c.what;
        }
        // Written out, it reads back as the same maze.
        const std::optional<Maze> again = parseMaze(formatMaze(*maze), "again.txt", error);
        ASSERT_TRUE(again) << c.what << ": " << error;
        EXPECT_EQ(again->cells, maze->cells) << c.what;
        // The cells hold 0 for both S and E, so the text itself has to mark the exit, and the
        // start too wherever it is not the cell the parser would choose. In the 5 x 3 case the
        // start {3, 1} would otherwise come back as {1, 1}.
        EXPECT_EQ(again->start, maze->start) << c.what;
        EXPECT_EQ(again->exit, maze->exit) << c.what;
    }
    // The three extra bytes are the mark: 1050624 + 3 = 1050627.
    EXPECT_EQ(largest.size() + 3, static_cast<std::size_t>(kMaxMazeFileBytes))
        << "the largest file with a byte-order mark is what the size limit allows";
}

// The fuzzer's seeds (hostile files, and any crash once mended) parse without harm, each to a maze in range or
// one line of message.
TEST(MazeFile, FuzzSeedsParseSafely) {
    int seeds = 0;
    // Either outcome is accepted for a seed; only what must hold for any maze or any message is
    // checked, so a new seed needs no expected result.
    for (const auto& entry : std::filesystem::directory_iterator(MAZEWALK_MAZE_SEEDS)) {
        ++seeds;
        // Binary mode hands the parser the exact bytes; text mode on Windows would turn CRLF into
        // LF.
        std::ifstream in(entry.path(), std::ios::binary);
        // The parentheses around the first iterator keep this from being parsed as the declaration
        // of a function.
        const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        std::string error;
        const std::optional<Maze> maze = parseMaze(bytes, "seed.txt", error);
        if (maze) {
            EXPECT_EQ(maze->cells.size(), static_cast<std::size_t>(maze->rows) * maze->columns) << entry.path();
            // Covers a start marked S as well as one the parser chose.
            EXPECT_TRUE(maze->isOpen(maze->start.i, maze->start.j)) << entry.path();
        } else {
            EXPECT_FALSE(error.empty()) << entry.path();
            EXPECT_EQ(error.find('\n'), std::string::npos) << entry.path();
        }
    }
    EXPECT_GT(seeds, 0) << "no seed in " << MAZEWALK_MAZE_SEEDS << ": the replay would check nothing";
}

// Files: what the path names, said apart; a file too large refused by its size; a good one read.
class MazeLoad : public ::testing::Test {
protected:
    void SetUp() override {
        // Named apart from every other run's: several checkouts may run this test at once.
        const std::string test = ::testing::UnitTest::GetInstance()->current_test_info()->name();
        const auto now = std::chrono::steady_clock::now().time_since_epoch().count();
        // The clock alone could give two processes the same value, so a random number is added to
        // it.
        const std::string unique = std::to_string(now) + "-" + std::to_string(std::random_device{}());
        folder_ = std::filesystem::temp_directory_path() / ("mazewalk-maze-load-" + test + "-" + unique);
        // Removing a folder that does not exist is no error, so this needs no check first.
        std::filesystem::remove_all(folder_);
        std::filesystem::create_directories(folder_);
    }
    // GoogleTest calls this after a failed ASSERT in the test body as well, so the folder does not
    // stay behind.
    void TearDown() override { std::filesystem::remove_all(folder_); }
    // The stream is a temporary that closes at the end of its statement, so the file is complete
    // before the path is returned. Binary mode keeps the size equal to bytes.size(), which the
    // tests at the size limit depend on.
    std::string write(const std::string& name, const std::string& bytes) {
        const std::string path = (folder_ / name).string();
        std::ofstream(path, std::ios::binary) << bytes;
        return path;
    }
    std::filesystem::path folder_;
};

TEST_F(MazeLoad, SaysWhatThePathIs) {
    const std::string missing = (folder_ / "missing.txt").string();
    // One byte over the limit. Its single row of zeros would also break the column limit, so the
    // expected message about bytes shows that the size is judged before the content.
    const std::string tooLarge = write("large.txt", std::string(static_cast<std::size_t>(kMaxMazeFileBytes) + 1, '0'));
    const std::string bad = write("bad.txt", "111\n1x1\n111\n");
    struct Case {
        std::string path;
        std::string message;
    };
    // Messages begin with the path as it was passed in, and a parse error adds its line and column
    // to that same path.
    const Case cases[] = {
        {missing, missing + ": no such file"},
        {folder_.string(), folder_.string() + ": a directory, not a maze file"},
        {tooLarge, tooLarge + ": 1050628 bytes, too large for a maze file (the largest maze, 1024 x 1024 cells "
                              "with CRLF line ends, is 1050627 bytes)"},
        {bad, bad + ":2:2: unknown character 'x' (expected 0, 1, 2, S or E)"},
    };
    for (const Case& c : cases) {
        std::string error;
        EXPECT_FALSE(loadMazeFile(c.path, error)) << c.path;
        EXPECT_EQ(error, c.message);
    }
}

// The file is exactly 1050627 bytes, the most that is allowed. Together with the file one byte
// larger in the test above, it pins the limit as inclusive.
TEST_F(MazeLoad, ReadsTheLargestFile) {
    const std::string path =
        write("largest.txt", "\xEF\xBB\xBF" + repeat(repeat("0", kMaxMazeSide) + "\r\n", kMaxMazeSide));
    std::string error;
    const std::optional<Maze> maze = loadMazeFile(path, error);
    ASSERT_TRUE(maze) << error;
    EXPECT_EQ(maze->rows, kMaxMazeSide);
    EXPECT_EQ(maze->columns, kMaxMazeSide);
}

}  // namespace
