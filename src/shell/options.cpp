/*
 * Turns the argument vector into name and value words, the words into one PlayOptions, and builds
 * the texts for help, version and usage errors. parseCommandLine splits and hands over to
 * parseOptionWords, which judges names, repeats, ranges and conflicts. Splitting finishes before
 * judging starts, so a splitting error wins over an earlier bad name: "--bogus file" complains
 * about "file", not "--bogus". Both stop at the first misuse and return nullopt with one message;
 * nothing here prints or exits.
 */
#include "shell/options.h"

#include <cstddef>
#include <set>

#include "maze/maze.h"
#include "maze/maze_random.h"

#ifndef MAZEWALK_VERSION
// A build may define this itself; it has to be something versionText can append to a std::string,
// such as a string literal.
#define MAZEWALK_VERSION "0.1.0"
#endif

namespace {

// A whole decimal number from 1 to max, digits only (no sign, no blank, no "0x"); nullopt otherwise.
// `why` says what is wrong.
std::optional<std::uint64_t> positiveNumber(const std::string& text, std::uint64_t max, std::string& why) {
    if (text.empty()) {
        why = "needs a number";
        return std::nullopt;
    }
    // A minus with anything after it lands here, "-5" and "-abc" alike; a lone "-" goes on to the
    // loop and is reported as not a whole number.
    if (text[0] == '-' && text.size() > 1) {
        why = "must be positive: " + text;
        return std::nullopt;
    }
    std::uint64_t value = 0;
    for (const char c : text) {
        if (c < '0' || c > '9') {
            why = "not a whole number: " + text;
            return std::nullopt;
        }
        const std::uint64_t digit = static_cast<std::uint64_t>(c - '0');
        // Tests value * 10 + digit > max without computing it, so nothing overflows. With max 25
        // and value 2, digit 5 gives (25 - 5) / 10 = 2 and passes as 25; digit 6 gives (25 - 6) /
        // 10 = 1 and is refused. The subtraction is unsigned, so max must be at least 9.
        if (value > (max - digit) / 10) {
            why = "too large: " + text + " (at most " + std::to_string(max) + ")";
            return std::nullopt;
        }
        value = value * 10 + digit;
    }
    // Tested after the loop so that "000" is refused like "0"; other leading zeros are accepted,
    // "007" being 7.
    if (value == 0) {
        why = "must be positive: " + text;
        return std::nullopt;
    }
    return value;
}

// One side of --size, kMinMazeSide to kMaxMazeSide cells.
std::optional<int> mazeSide(const std::string& text, std::string& why) {
    const std::optional<std::uint64_t> n = positiveNumber(text, static_cast<std::uint64_t>(kMaxMazeSide), why);
    if (!n) return std::nullopt;
    // positiveNumber has already enforced the upper bound, so the lower one is all that is left to
    // check.
    if (*n < static_cast<std::uint64_t>(kMinMazeSide)) {
        why = "too small: " + text + " (at least " + std::to_string(kMinMazeSide) + ")";
        return std::nullopt;
    }
    return static_cast<int>(*n);
}

// Keep in step with the branches in parseOptionWords: a name listed here without a branch is
// accepted and does nothing, and a branch whose name is missing here is never reached.
const char* const kKnownOptions[] = {"help", "version", "solid", "maze", "random", "seed", "size"};

}  // namespace

// Used twice: to decide whether a bare "--name" takes the next argument, and to check that a value
// is there. The branches that dereference word.value rely on the second use.
bool optionTakesValue(const std::string& name) { return name == "maze" || name == "seed" || name == "size"; }

std::optional<PlayOptions> parseOptionWords(const std::vector<OptionWord>& words, std::string& error) {
    PlayOptions options;
    std::set<std::string> seen;
    const OptionWord* randomWord = nullptr;  // the first word that asked for a random maze, for the message
    for (const OptionWord& word : words) {
        const std::string flag = "--" + word.name;
        bool known = false;
        for (const char* name : kKnownOptions) known = known || word.name == name;
        if (!known) {
            error = flag + ": unknown option";
            return std::nullopt;
        }
        // "-h" arrives here as "help", so "-h --help" counts as a repeat too.
        if (!seen.insert(word.name).second) {
            error = flag + ": given twice";
            return std::nullopt;
        }
        if (optionTakesValue(word.name) && !word.value) {
            error = flag + ": needs a value";
            return std::nullopt;
        }
        // Past this test a value is present exactly when the option takes one. It may still be
        // empty, as in "--seed=", which the option's own branch refuses.
        if (!optionTakesValue(word.name) && word.value) {
            error = flag + ": takes no value";
            return std::nullopt;
        }
        std::string why;
        if (word.name == "help") {
            options.help = true;
        } else if (word.name == "version") {
            options.version = true;
        } else if (word.name == "solid") {
            options.solid = true;
        } else if (word.name == "maze") {
            if (word.value->empty()) {
                error = flag + ": needs a file name";
                return std::nullopt;
            }
            options.mazeFile = *word.value;
        } else if (word.name == "random") {
            options.random = true;
        } else if (word.name == "seed") {
            options.seed = positiveNumber(*word.value, kMaxMazeSeed, why);
            if (!options.seed) {
                error = flag + ": " + why;
                return std::nullopt;
            }
            // A seed or a size implies a random maze, and this has to be set before the conflict
            // test at the end of the loop body.
            options.random = true;
        } else if (word.name == "size") {
            // N for N x N, or WxH as a maze file reads: W characters a line (columns), H lines (rows).
            const std::string& text = *word.value;
            // "30x20" splits into "30" and "20"; a plain "30" has no cross and serves as both
            // sides. In "3x4x5" the second part is "4x5", refused as not a number, and in "30x" it
            // is empty and refused as well.
            const std::size_t cross = text.find_first_of("xX");
            const std::string w = text.substr(0, cross);
            const std::string h = cross == std::string::npos ? w : text.substr(cross + 1);
            const std::optional<int> columns = mazeSide(w, why);
            // The second side is read only if the first was good, so why keeps the first complaint
            // and testing rows covers both.
            const std::optional<int> rows = columns ? mazeSide(h, why) : std::nullopt;
            if (!rows) {
                error = flag + ": " + why;
                return std::nullopt;
            }
            options.columns = *columns;
            options.rows = *rows;
            options.random = true;
        }
        if (options.random && randomWord == nullptr) randomWord = &word;
        // Runs after each word, so the clash shows at the second of the pair. "--seed 7 --maze
        // a.txt" says "--maze: not with --seed"; the other order says "--seed: not with --maze".
        if (options.random && options.mazeFile) {
            // Named by the later of the two, the one that made the pair.
            const std::string other = word.name == "maze" ? "--" + randomWord->name : std::string("--maze");
            error = flag + ": not with " + other;
            return std::nullopt;
        }
    }
    // Zero rows means --size was not given, since mazeSide refuses 0. Without a random maze both
    // sides stay 0.
    if (options.random && options.rows == 0) {
        options.rows = kDefaultRandomSide;
        options.columns = kDefaultRandomSide;
    }
    return options;
}

std::optional<PlayOptions> parseCommandLine(int argc, const char* const* argv, std::string& error) {
    std::vector<OptionWord> words;
    for (int k = 1; k < argc; ++k) {
        const std::string argument = argv[k];
        if (argument == "-h") {
            words.push_back({"help", std::nullopt});
            continue;
        }
        // rfind from position 0 is a prefix test; the size test refuses a bare "--".
        if (argument.rfind("--", 0) != 0 || argument.size() == 2) {
            error = argument + ": not an option (a maze file is given as --maze FILE)";
            return std::nullopt;
        }
        OptionWord word;
        // The first "=" splits, so "--maze=a=b" has the value "a=b". The prefix test puts it at
        // index 2 or later, so equals - 2 cannot wrap; "--=x" yields an empty name, refused later
        // as unknown.
        const std::size_t equals = argument.find('=');
        word.name = argument.substr(2, equals == std::string::npos ? std::string::npos : equals - 2);
        if (equals != std::string::npos) {
            word.value = argument.substr(equals + 1);
        } else if (optionTakesValue(word.name)) {
            if (k + 1 >= argc) {
                error = argument + ": needs a value";
                return std::nullopt;
            }
            // The next argument is taken whatever it looks like, so "--maze --solid" names a file
            // "--solid". The increment keeps it from being read again as an option.
            word.value = argv[++k];
        }
        words.push_back(word);
    }
    return parseOptionWords(words, error);
}

// The limits come from the constants the parser enforces, so those numbers follow a change; the
// option lines are written by hand and need editing with kKnownOptions.
std::string usageText() {
    const std::string largest = std::to_string(kMaxMazeSide);
    const std::string smallest = std::to_string(kMinMazeSide);
    const std::string side = std::to_string(kDefaultRandomSide);
    return "Usage: mazewalk [--solid] [--maze FILE | --random [--seed N] [--size N | --size WxH]]\n"
           "A first-person walk through a textured maze. With no option, the built-in 20x20 maze, walls you\n"
           "walk through.\n"
           "\n"
           "  --solid        walls and the ceiling stop you; you slide along a wall\n"
           "  --maze FILE    walk the maze in FILE: one row a line, 0 open, 1 crate wall, 2 face wall,\n"
           "                 S the start, E the exit (the repository's mazes/ holds examples)\n"
           "  --random       walk a new random maze (" + side + "x" + side + " cells unless --size says)\n"
           "  --seed N       the random maze made from seed N (1 to " + std::to_string(kMaxMazeSeed) + "): the same N,\n"
           "                 the same maze; implies --random. Without it one is chosen and said on\n"
           "                 standard error\n"
           "  --size N       a random maze of N x N cells; implies --random\n"
           "  --size WxH     W cells across (a line's characters, along z), H down (the lines, along x)\n"
           "  -h, --help     this text\n"
           "  --version      the program's version\n"
           "\n"
           "Mazes are " + smallest + "x" + smallest + " to " + largest + "x" + largest +
           " cells. An option may also be written --name=VALUE.\n"
           "\n"
           "Keys: mouse looks, W A S D walk, SPACE jumps, the wheel zooms, H wire-frame, F filled,\n"
           "M the map (with any option above), ESC quits.\n"
           "Reaching a maze's exit says so, with the time taken, here and in the window's title.\n"
           "Misuse ends with status 2 and one line on standard error.\n";
}

std::string versionText() { return std::string("mazewalk ") + MAZEWALK_VERSION + "\n"; }

// Adds the line end that the parsers' messages leave off.
std::string usageErrorLine(const std::string& error) {
    return "mazewalk: " + error + " (mazewalk --help lists the options)\n";
}
