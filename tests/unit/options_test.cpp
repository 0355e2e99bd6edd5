/*
 * Checks how the command line becomes a PlayOptions value or a refusal. Most tests go through
 * parse, which builds an argument list and calls parseCommandLine; the last one gives name and
 * value pairs to parseOptionWords instead. Good input is compared field by field, while refused
 * input must give an empty optional and a message in the error string. The two large tests are
 * tables, so a new rule of the parser is covered by adding a row.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "maze/maze.h"
#include "maze/maze_random.h"
#include "shell/options.h"

namespace {

// Puts a program name ahead of the words, since argv[0] is not an option. No null pointer follows
// the last word, so the count passed as argc is what marks the end of the list.
std::optional<PlayOptions> parse(const std::vector<const char*>& arguments, std::string& error) {
    std::vector<const char*> argv = {"mazewalk"};
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    return parseCommandLine(static_cast<int>(argv.size()), argv.data(), error);
}

// An empty command line is accepted, not refused, and play() stays false. Every row of the next
// test expects play() to be true, so a single play option is enough to switch it.
TEST(Options, NoArgumentIsThePlainWalk) {
    std::string error;
    const std::optional<PlayOptions> o = parse({}, error);
    ASSERT_TRUE(o);
    EXPECT_FALSE(o->play());
    EXPECT_FALSE(o->help);
    EXPECT_FALSE(o->version);
}

TEST(Options, GoodCommandLines) {
    struct Case {
        std::vector<const char*> arguments;
        bool solid, random;
        const char* maze;  // nullptr: none
        std::uint64_t seed;  // 0: none
        int rows, columns;
    };
    // With --random or --seed and no --size, both sides take this default; rows without a random
    // maze expect 0 for both.
    const int d = kDefaultRandomSide;
    const Case cases[] = {
        {{"--solid"}, true, false, nullptr, 0, 0, 0},
        {{"--maze", "mazes/small.txt"}, false, false, "mazes/small.txt", 0, 0, 0},
        {{"--maze=a b.txt", "--solid"}, true, false, "a b.txt", 0, 0, 0},
        {{"--random"}, false, true, nullptr, 0, d, d},
        {{"--seed", "7"}, false, true, nullptr, 7, d, d},  // a seed implies --random
        {{"--random", "--seed=4294967295"}, false, true, nullptr, 4294967295u, d, d},  // kMaxMazeSeed
        {{"--size", "31"}, false, true, nullptr, 0, 31, 31},
        // WxH: W columns (a line's characters), H rows (the lines).
        {{"--size", "40x3", "--solid"}, true, true, nullptr, 0, 3, 40},
        {{"--size=3X1024", "--seed", "1"}, false, true, nullptr, 1, 1024, 3},
    };
    for (const Case& c : cases) {
        std::string error;
        const std::optional<PlayOptions> o = parse(c.arguments, error);
        ASSERT_TRUE(o) << c.arguments[0] << ": " << error;
        EXPECT_TRUE(o->play()) << c.arguments[0];
        EXPECT_EQ(o->solid, c.solid) << c.arguments[0];
        EXPECT_EQ(o->random, c.random) << c.arguments[0];
        // An absent file and a null table entry both turn into "none", so one comparison covers
        // both cases and compares text, not pointers.
        EXPECT_EQ(o->mazeFile.value_or("none"), c.maze ? c.maze : "none") << c.arguments[0];
        // Zero can stand for "no seed" because --seed 0 is itself refused, as the misuse table
        // checks; no accepted seed is confused with a missing one.
        EXPECT_EQ(o->seed.value_or(0), c.seed) << c.arguments[0];
        EXPECT_EQ(o->rows, c.rows) << c.arguments[0];
        EXPECT_EQ(o->columns, c.columns) << c.arguments[0];
    }
}

TEST(Options, HelpAndVersion) {
    for (const char* word : {"--help", "-h"}) {
        std::string error;
        const std::optional<PlayOptions> o = parse({word}, error);
        ASSERT_TRUE(o);
        EXPECT_TRUE(o->help);
    }
    std::string error;
    EXPECT_TRUE(parse({"--version"}, error)->version);
    const std::string usage = usageText();
    // The usage text is searched for fragments only, so its wording and layout may change as long
    // as these options, the M key and the size limit are still named.
    for (const char* named : {"--solid", "--maze FILE", "--random", "--seed N", "--size N", "--size WxH", "M the map",
                              "1024x1024", "--help"})
        EXPECT_NE(usage.find(named), std::string::npos) << named;
}

// Each misuse: refused, with one line that names the option at fault.
TEST(Options, MisuseNamesTheOption) {
    struct Case {
        std::vector<const char*> arguments;
        const char* named;  // in the message
    };
    // When two options clash, the one that comes later is named: --maze then --random blames
    // --random, and the reverse order blames --maze. The numbers sit just outside the limits:
    // 4294967296 is one above the largest seed, 18446744073709551616 is 2^64 and no longer fits 64
    // bits, and sizes 2 and 1025 lie either side of 3 to 1024. In 5x2 the width is fine and the 2
    // rows are too few.
    const Case cases[] = {
        {{"--fly"}, "--fly"},
        {{"-x"}, "-x"},
        {{"maze.txt"}, "maze.txt"},
        {{"--"}, "--"},
        {{"--maze"}, "--maze"},
        {{"--maze="}, "--maze"},
        {{"--seed"}, "--seed"},
        {{"--size"}, "--size"},
        {{"--solid=yes"}, "--solid"},
        {{"--random=1"}, "--random"},
        {{"--solid", "--solid"}, "--solid"},
        {{"--seed", "1", "--seed", "2"}, "--seed"},
        {{"--maze", "a.txt", "--random"}, "--random"},
        {{"--random", "--maze", "a.txt"}, "--maze"},
        {{"--seed", "3", "--maze", "a.txt"}, "--maze"},
        {{"--maze", "a.txt", "--size", "5"}, "--size"},
        {{"--seed", "abc"}, "--seed"},
        {{"--seed", "12x"}, "--seed"},
        {{"--seed", " 1"}, "--seed"},
        {{"--seed", "+1"}, "--seed"},
        {{"--seed", "0"}, "--seed"},
        {{"--seed", "-1"}, "--seed"},
        {{"--seed", "4294967296"}, "--seed"},
        {{"--seed", "18446744073709551616"}, "--seed"},
        {{"--size", "abc"}, "--size"},
        {{"--size", "0"}, "--size"},
        {{"--size", "-5"}, "--size"},
        {{"--size", "2"}, "--size"},
        {{"--size", "1025"}, "--size"},
        {{"--size", "99999999999999999999999"}, "--size"},
        {{"--size", "5x"}, "--size"},
        {{"--size", "x5"}, "--size"},
        {{"--size", "5x2"}, "--size"},
        {{"--size", "5x5x5"}, "--size"},
        {{"--size", "5.5"}, "--size"},
    };
    for (const Case& c : cases) {
        std::string error;
        const std::optional<PlayOptions> o = parse(c.arguments, error);
        std::string line;
        // Joins the words into a label, so a failed check shows which command line it belongs to.
        for (const char* a : c.arguments) line += std::string(a) + " ";
        EXPECT_FALSE(o) << line;
        EXPECT_NE(error.find(c.named), std::string::npos) << line << "-> " << error;
        EXPECT_EQ(error.find('\n'), std::string::npos) << line << "-> " << error;
        const std::string said = usageErrorLine(error);
        // rfind with position 0 can match only at the start, so this is a prefix test. The next
        // check wants the first newline to be the last character: the error itself has none, and
        // usageErrorLine adds the only one.
        EXPECT_EQ(said.rfind("mazewalk: ", 0), 0u) << said;
        EXPECT_EQ(said.find('\n'), said.size() - 1) << "one line: " << said;
    }
}

// The page hands the words of its address (?random&seed=7&size=31&solid) straight to the parser.
TEST(Options, WordsAsThePageGivesThem) {
    std::string error;
    // Names come without dashes here, and nullopt marks a word that had no value, which suits
    // random and solid.
    const std::optional<PlayOptions> o =
        parseOptionWords({{"random", std::nullopt}, {"seed", "7"}, {"size", "31"}, {"solid", std::nullopt}}, error);
    ASSERT_TRUE(o) << error;
    EXPECT_TRUE(o->random && o->solid);
    EXPECT_EQ(o->seed.value_or(0), 7u);
    EXPECT_EQ(o->rows, 31);
    // A seed without a value is refused here too, and the message spells the option with its
    // dashes although the word came without them.
    EXPECT_FALSE(parseOptionWords({{"seed", std::nullopt}}, error));
    EXPECT_NE(error.find("--seed"), std::string::npos) << error;
}

}  // namespace
