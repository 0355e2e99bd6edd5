#include "maze/maze_file.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <system_error>
#include <vector>

#include "platform/platform.h"

// Choices the format leaves open, each said in docs/maze-format.md:
// - Line ends are LF or CRLF, mixed as an editor may leave them; the last line may end without one. Empty
//   lines at the end of the file are ignored (editors add them: every CR and LF byte at the very end is
//   dropped); an empty line before a row is refused.
// - Spaces and tabs are not part of the format: they are unknown characters like any other, named in
//   words since they are invisible. A row's trailing space would otherwise silently change its length.
// - Columns count characters, not bytes: a multibyte UTF-8 character is one (unknown) character.
// - Bytes that are not UTF-8 are refused as such, at the line and column of the first one.
// - S and E each mark an open cell: the character is the cell, so neither can stand on a wall. An exit that
//   cannot be reached from the start is refused: walking that maze could never end.

namespace {

std::string place(const std::string& name, std::size_t line, std::size_t column) {
    return name + ":" + std::to_string(line) + ":" + std::to_string(column) + ": ";
}

std::string sizeLimit() {
    return "the largest maze is " + std::to_string(kMaxMazeSide) + " x " + std::to_string(kMaxMazeSide);
}

// One UTF-8 character from text at offset: its code point and length in bytes, or a length of 0 when the
// bytes there are not UTF-8 (a stray continuation byte, a truncated, overlong or surrogate sequence, or a
// code point beyond U+10FFFF).
struct Decoded {
    char32_t codePoint = 0;
    std::size_t length = 0;
};

Decoded decodeUtf8(std::string_view text, std::size_t offset) {
    const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(text[offset + k]); };
    const unsigned char lead = byte(0);
    if (lead < 0x80) return {lead, 1};
    std::size_t length;
    char32_t codePoint;
    char32_t smallest;
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2, codePoint = lead & 0x1Fu, smallest = 0x80;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3, codePoint = lead & 0x0Fu, smallest = 0x800;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4, codePoint = lead & 0x07u, smallest = 0x10000;
    } else {
        return {};
    }
    if (text.size() - offset < length) return {};
    for (std::size_t k = 1; k < length; ++k) {
        if ((byte(k) & 0xC0u) != 0x80u) return {};
        codePoint = (codePoint << 6) | (byte(k) & 0x3Fu);
    }
    if (codePoint < smallest || codePoint > 0x10FFFF || (codePoint >= 0xD800 && codePoint <= 0xDFFF)) return {};
    return {codePoint, length};
}

// A character the format does not know, as the message names it: printable ASCII quoted, the invisible
// ones in words, anything else quoted with its code point.
std::string describe(std::string_view text, std::size_t offset, Decoded decoded) {
    const char32_t c = decoded.codePoint;
    if (c == ' ') return "a space";
    if (c == '\t') return "a tab";
    if (c == '\r') return "a carriage return without a line feed";
    char hex[16];
    std::snprintf(hex, sizeof hex, "U+%04X", static_cast<unsigned>(c));
    if (c < 0x20 || c == 0x7F || (c >= 0x80 && c < 0xA0)) return hex;  // control characters
    return "'" + std::string(text.substr(offset, decoded.length)) + "'" + (c >= 0x80 ? " " + std::string(hex) : "");
}

struct Mark {
    bool seen = false;
    std::size_t line = 0;
    std::size_t column = 0;
};

}  // namespace

std::optional<Maze> parseMaze(std::string_view bytes, const std::string& name, std::string& error) {
    const std::string_view bom = "\xEF\xBB\xBF";
    const bool hasBom = bytes.substr(0, bom.size()) == bom;
    std::string_view text = hasBom ? bytes.substr(bom.size()) : bytes;

    // The empty lines at the end dropped: every line end there, and the last line's own.
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.remove_suffix(1);
    if (text.empty()) {
        error = name + ": empty (a maze is at least " + std::to_string(kMinMazeSide) + " rows of " +
                std::to_string(kMinMazeSide) + " cells)";
        return std::nullopt;
    }

    Maze maze;
    Mark start;
    Mark exit;
    std::size_t columns = 0;
    std::size_t row = 0;
    for (std::size_t begin = 0; begin <= text.size(); ++row) {
        std::size_t end = text.find('\n', begin);
        if (end == std::string_view::npos) end = text.size();
        std::string_view line = text.substr(begin, end - begin);
        begin = end + 1;
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        const std::size_t lineNumber = row + 1;
        if (line.empty()) {
            error = place(name, lineNumber, 1) + "empty line (only the end of the file may have empty lines)";
            return std::nullopt;
        }
        if (row == static_cast<std::size_t>(kMaxMazeSide)) {
            error = place(name, lineNumber, 1) + "more than " + std::to_string(kMaxMazeSide) + " rows (" +
                    sizeLimit() + ")";
            return std::nullopt;
        }
        // The first line's bytes start after the byte-order mark, which is no column.
        std::size_t column = 0;
        for (std::size_t offset = 0; offset < line.size(); ++column) {
            const std::size_t columnNumber = column + 1;
            if (column == static_cast<std::size_t>(kMaxMazeSide)) {
                error = place(name, lineNumber, columnNumber) + "more than " + std::to_string(kMaxMazeSide) +
                        " columns (" + sizeLimit() + ")";
                return std::nullopt;
            }
            const Decoded decoded = decodeUtf8(line, offset);
            if (decoded.length == 0) {
                char hex[8];
                const unsigned byte = static_cast<unsigned char>(line[offset]);
                std::snprintf(hex, sizeof hex, "0x%02X", byte);
                error = place(name, lineNumber, columnNumber) + "not UTF-8 text (byte " + hex + ")";
                return std::nullopt;
            }
            std::uint8_t code;
            switch (decoded.codePoint) {
            case '0': code = 0; break;
            case '1': code = 1; break;
            case '2': code = 2; break;
            case 'S':
            case 'E': {
                Mark& mark = decoded.codePoint == 'S' ? start : exit;
                if (mark.seen) {
                    error = place(name, lineNumber, columnNumber) + "a second " +
                            static_cast<char>(decoded.codePoint) + " (the first is at line " +
                            std::to_string(mark.line) + ", column " + std::to_string(mark.column) + ")";
                    return std::nullopt;
                }
                mark = {true, lineNumber, columnNumber};
                code = 0;
                break;
            }
            default:
                error = place(name, lineNumber, columnNumber) + "unknown character " +
                        describe(line, offset, decoded) + " (expected 0, 1, 2, S or E)";
                return std::nullopt;
            }
            maze.cells.push_back(code);
            offset += decoded.length;
        }
        if (row == 0) {
            columns = column;
        } else if (column != columns) {
            error = place(name, lineNumber, std::min(column, columns) + 1) + "this row has " +
                    std::to_string(column) + " cells where line 1 has " + std::to_string(columns) +
                    " (every row must have the same)";
            return std::nullopt;
        }
    }
    maze.rows = static_cast<int>(row);
    maze.columns = static_cast<int>(columns);
    if (maze.rows < kMinMazeSide || maze.columns < kMinMazeSide) {
        error = name + ": " + std::to_string(maze.rows) + " rows of " + std::to_string(maze.columns) +
                " cells, too small (the smallest maze is " + std::to_string(kMinMazeSide) + " x " +
                std::to_string(kMinMazeSide) + ")";
        return std::nullopt;
    }

    const auto cellOf = [](const Mark& mark) {
        return MazeCell{static_cast<int>(mark.line) - 1, static_cast<int>(mark.column) - 1};
    };
    if (exit.seen) maze.exit = cellOf(exit);
    if (start.seen) {
        maze.start = cellOf(start);
    } else {
        // The first open cell in row order that is not the exit.
        bool found = false;
        for (int i = 0; i < maze.rows && !found; ++i)
            for (int j = 0; j < maze.columns && !found; ++j)
                if (maze.at(i, j) == 0 && MazeCell{i, j} != maze.exit) {
                    maze.start = {i, j};
                    found = true;
                }
        if (!found) {
            error = name + (exit.seen ? ": no open cell to start on (the only one is the exit E)"
                                      : ": no open cell (a maze needs at least one 0, S or E)");
            return std::nullopt;
        }
    }

    if (maze.exit) {
        // Flood from the start; the exit must be among the cells reached.
        std::vector<bool> reached(maze.cells.size(), false);
        std::vector<std::int32_t> queue;
        const auto index = [&](int i, int j) {
            return static_cast<std::size_t>(i) * static_cast<std::size_t>(maze.columns) + static_cast<std::size_t>(j);
        };
        queue.push_back(static_cast<std::int32_t>(index(maze.start.i, maze.start.j)));
        reached[index(maze.start.i, maze.start.j)] = true;
        for (std::size_t q = 0; q < queue.size(); ++q) {
            const int i = queue[q] / maze.columns;
            const int j = queue[q] % maze.columns;
            const int next[4][2] = {{i - 1, j}, {i + 1, j}, {i, j - 1}, {i, j + 1}};
            for (const auto& n : next) {
                if (!maze.isOpen(n[0], n[1]) || reached[index(n[0], n[1])]) continue;
                reached[index(n[0], n[1])] = true;
                queue.push_back(static_cast<std::int32_t>(index(n[0], n[1])));
            }
        }
        if (!reached[index(maze.exit->i, maze.exit->j)]) {
            error = place(name, exit.line, exit.column) + "the exit E cannot be reached from the start (line " +
                    std::to_string(maze.start.i + 1) + ", column " + std::to_string(maze.start.j + 1) + ")";
            return std::nullopt;
        }
    }
    return maze;
}

std::string formatMaze(const Maze& maze) {
    std::string text;
    text.reserve(static_cast<std::size_t>(maze.rows) * static_cast<std::size_t>(maze.columns + 1));
    for (int i = 0; i < maze.rows; ++i) {
        for (int j = 0; j < maze.columns; ++j) {
            if (MazeCell{i, j} == maze.start) text += 'S';
            else if (maze.exit && MazeCell{i, j} == *maze.exit) text += 'E';
            else text += static_cast<char>('0' + maze.at(i, j));
        }
        text += '\n';
    }
    return text;
}

std::optional<Maze> loadMazeFile(const std::string& path, std::string& error) {
    std::FILE* file = openRegularFile(path.c_str());
    if (file == nullptr) {
        const int openError = errno;
        // Why it was refused, from what the path names now.
        std::error_code ec;
        const std::filesystem::file_status status = std::filesystem::status(path, ec);
        if (status.type() == std::filesystem::file_type::not_found) {
            error = path + ": no such file";
        } else if (status.type() == std::filesystem::file_type::directory) {
            error = path + ": a directory, not a maze file";
        } else if (!ec && status.type() != std::filesystem::file_type::regular) {
            error = path + ": not a regular file (a FIFO, a device or a socket), not read";
        } else {
            error = path + ": cannot be read (" + std::string(std::strerror(openError != 0 ? openError : EACCES)) + ")";
        }
        return std::nullopt;
    }
    // Refused by its size first, so a huge file is never read whole; then read to one byte past the limit,
    // in case it grew since.
    const std::string tooLarge = " (the largest maze, " + std::to_string(kMaxMazeSide) + " x " +
                                 std::to_string(kMaxMazeSide) + " cells with CRLF line ends, is " +
                                 std::to_string(kMaxMazeFileBytes) + " bytes)";
    std::error_code ec;
    const std::uintmax_t size = std::filesystem::file_size(path, ec);
    if (!ec && size > static_cast<std::uintmax_t>(kMaxMazeFileBytes)) {
        std::fclose(file);
        error = path + ": " + std::to_string(size) + " bytes, too large for a maze file" + tooLarge;
        return std::nullopt;
    }
    std::string bytes(static_cast<std::size_t>(kMaxMazeFileBytes) + 1, '\0');
    const std::size_t read = std::fread(bytes.data(), 1, bytes.size(), file);
    const bool failed = std::ferror(file) != 0;
    std::fclose(file);
    if (failed) {
        error = path + ": cannot be read (a read failed)";
        return std::nullopt;
    }
    if (read > static_cast<std::size_t>(kMaxMazeFileBytes)) {
        error = path + ": more than " + std::to_string(kMaxMazeFileBytes) + " bytes, too large for a maze file" +
                tooLarge;
        return std::nullopt;
    }
    bytes.resize(read);
    return parseMaze(bytes, path, error);
}
