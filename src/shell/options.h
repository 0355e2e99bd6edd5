#pragma once

// The play options, read once at start-up from the command line into one plain value. Platform-free and
// GL-free. The page turns its address ("?random&seed=7&solid") into the same command line (web/play.js), so
// every door accepts exactly the same options with the same messages.
//
// Every option is a word with a name and, for some, a value; the command line spells them "--name VALUE" or
// "--name=VALUE".

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// One option as given: its name without the leading "--" ("seed"), and its value when one was written.
struct OptionWord {
    std::string name;
    std::optional<std::string> value;
};

struct PlayOptions {
    bool help = false;     // --help, -h: the usage on standard output, nothing started
    bool version = false;  // --version: the program's name and version, nothing started
    bool solid = false;    // --solid: walls and the ceiling stop the eye
    std::optional<std::string> mazeFile;  // --maze FILE
    bool random = false;                  // --random, or implied by --seed or --size
    std::optional<std::uint64_t> seed;    // --seed N; without it a random maze chooses one
    int rows = 0;     // --size's H (cells along x, a file's lines); 0: the generator's default
    int columns = 0;  // --size's W (cells along z, a line's characters); 0: the generator's default

    // Whether any option that changes the walk was given: without one the program is the plain walk, and M
    // does nothing.
    bool play() const { return solid || mazeFile.has_value() || random; }
};

// The words into options. On misuse, nullopt and `error` set to one line (no line end) that names the
// option: "--seed: not a whole number: abc". A word repeated, an unknown name, a missing or unwanted value,
// --maze with a random maze, a seed or size outside its range are all misuse.
std::optional<PlayOptions> parseOptionWords(const std::vector<OptionWord>& words, std::string& error);

// The command line (argv[1..argc-1]) into words, then options. "--name=VALUE", or "--name VALUE" for the
// options that take one; "-h" is "--help". Misuse as parseOptionWords, plus an argument that is not an
// option.
std::optional<PlayOptions> parseCommandLine(int argc, const char* const* argv, std::string& error);

// Whether the option takes a value (maze, seed, size); an unknown name takes none.
bool optionTakesValue(const std::string& name);

// What --help prints: every option, the key M, the sizes accepted. Ends with a line end.
std::string usageText();

// What --version prints, with a line end: "mazewalk 0.1.0".
std::string versionText();

// The line that starts a usage error on standard error, with its line end: "mazewalk: " + error + a hint.
std::string usageErrorLine(const std::string& error);
