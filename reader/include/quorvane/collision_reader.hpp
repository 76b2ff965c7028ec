// SPDX-License-Identifier: MIT
// Quorvane collision file reader: header-only, C++17, the standard library only.
//
// A collision file lists a closed outline's vertices in pixels of an image (origin at the
// top-left corner, Y growing downwards): the highest vertex index n on the first line, then X
// and Y of vertices 0..n, one value a line, 2n + 3 lines in all. Each line is a sign position
// (a blank, or '-' for a negative value), decimal digits without leading zeros, one blank, and
// CR LF. Every value is a signed 16-bit integer; n is 0 to 32767.
//
//     #include <quorvane/collision_reader.hpp>
//
//     quorvane::CollisionResult outline = quorvane::read_collision_file("level1.txt");
//     // or, for bytes already in memory: quorvane::parse_collision(bytes)
//     if (!outline)
//         std::cerr << "level1.txt: " << outline.error->what() << '\n';
//     for (quorvane::Vertex v : outline.vertices)
//         body.add_point(v.x, v.y);
//
// The reader is strict: anything but exactly that form is refused, with the line, the byte
// within the line and what is wrong. It never reads past the bytes it is given, and reads no
// more of a file than the largest collision file can hold.
#pragma once

#include <cerrno>
#include <climits>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#define QUORVANE_READER_VERSION "2.0.0"

namespace quorvane {

// One vertex of the outline, in pixels of the image.
struct Vertex {
    std::int16_t x = 0;
    std::int16_t y = 0;
};

inline bool operator==(Vertex a, Vertex b) { return a.x == b.x && a.y == b.y; }
inline bool operator!=(Vertex a, Vertex b) { return !(a == b); }

// A vertex still at (0, 0) counts as not yet placed: the editor starts every vertex there.
inline bool is_unset(Vertex v) { return v.x == 0 && v.y == 0; }

inline constexpr std::size_t max_vertices = 32768;
// The longest line, "-32768 \r\n", is 9 bytes, and so is the largest first line, " 32767 \r\n".
inline constexpr std::size_t max_line_bytes = 9;
// The first line and 65536 lines of X and Y, each as long as a line can be.
inline constexpr std::size_t max_file_bytes = max_line_bytes + 2 * max_vertices * max_line_bytes;

struct CollisionError {
    // 1-based; 0 when the file could not be read at all.
    std::size_t line = 0;
    // The 1-based byte within the line where the fault is; 0 with line 0.
    std::size_t column = 0;
    std::string message;

    // "line 3, byte 5: expected a blank after the digits, found 'x'"
    std::string what() const
    {
        if (line == 0)
            return message;
        return "line " + std::to_string(line) + ", byte " + std::to_string(column) + ": " + message;
    }
};

struct CollisionResult {
    // Vertices 0..n in file order; empty when error is set.
    std::vector<Vertex> vertices;
    std::optional<CollisionError> error;

    bool ok() const { return !error; }
    explicit operator bool() const { return ok(); }
    // The highest vertex index, as the file's first line gives it.
    int last_vertex() const { return int(vertices.size()) - 1; }
};

namespace detail {

inline std::uint64_t load8(const char *p)
{
    std::uint64_t w = 0;
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
    std::memcpy(&w, p, 8);
#else
    for (int i = 0; i < 8; ++i)
        w |= std::uint64_t(static_cast<unsigned char>(p[i])) << (8 * i);
#endif
    return w;
}

inline int lowest_set_byte(std::uint64_t m) // m != 0
{
#if defined(__GNUC__) || defined(__clang__)
    return __builtin_ctzll(m) >> 3;
#else
    int i = 0;
    for (; (m & 0xff) == 0; m >>= 8)
        ++i;
    return i;
#endif
}

constexpr int no_value = INT_MIN;
// The longest line a valid file has, and all the slow path needs to see to judge a line.
constexpr std::ptrdiff_t longest_line = std::ptrdiff_t(max_line_bytes);

// The line at p read eight digit positions at a time, without a branch that depends on the
// digits; no_value for anything but a well-formed line, which the slow path then explains.
// Needs longest_line bytes at p.
inline int fast_line(const char *p, int &length)
{
    const std::uint64_t w = load8(p + 1);
    // A byte is a digit when its high nibble and that of the byte plus 6 are both 3. A carry
    // out of a non-digit byte only disturbs the bytes after the first non-digit.
    const std::uint64_t nondigit = ((w & 0xF0F0F0F0F0F0F0F0u)
                                    | (((w + 0x0606060606060606u) & 0xF0F0F0F0F0F0F0F0u) >> 4))
                                   ^ 0x3333333333333333u;
    if (nondigit == 0)
        return no_value;
    const int digits = lowest_set_byte(nondigit);
    if (digits == 0 || digits > 5 || ((w >> (8 * digits)) & 0xFFFFFFu) != 0x0A0D20u
        || (digits > 1 && (w & 0xFFu) == '0'))
        return no_value;
    // The digits moved to the top bytes, most significant first, then combined pairwise.
    std::uint64_t x = (w - 0x3030303030303030u) << (8 * (8 - digits));
    x = x * 10 + (x >> 8);
    x = (((x & 0x000000FF000000FFu) * 0x000F424000000064u)
         + (((x >> 16) & 0x000000FF000000FFu) * 0x0000271000000001u))
        >> 32;
    const int magnitude = int(x & 0xFFFFFFFFu);
    length = digits + 4;
    if (p[0] == ' ')
        return magnitude <= 32767 ? magnitude : no_value;
    if (p[0] == '-')
        return magnitude >= 1 && magnitude <= 32768 ? -magnitude : no_value;
    return no_value;
}

inline std::string describe(char c)
{
    switch (c) {
    case ' ': return "a blank";
    case '\r': return "CR";
    case '\n': return "LF";
    case '\t': return "a tab";
    default: break;
    }
    if (c > ' ' && c < 0x7f)
        return std::string("'") + c + "'";
    static const char hex[] = "0123456789ABCDEF";
    const auto byte = static_cast<unsigned char>(c);
    return std::string("byte 0x") + hex[byte >> 4] + hex[byte & 15];
}

// Reads lines from successive pieces of the input. Each piece must hold longest_line bytes
// past every line start but for the input's end: the slow path then never needs more.
class Parser {
public:
    // Consumes every line it can; returns where the next piece must start.
    const char *feed(const char *p, const char *end, bool at_end)
    {
        while (!error && line_ <= lines_) {
            // Whole vertices while the piece surely holds both lines: no bookkeeping per line.
            if (line_ % 2 == 0) {
                Vertex *v = vertices_.data() + (line_ - 2) / 2;
                Vertex *const last = vertices_.data() + vertices_.size();
                while (v != last && end - p >= 2 * longest_line) {
                    int x_length = 0, y_length = 0;
                    const int x = fast_line(p, x_length);
                    if (x == no_value)
                        break;
                    const int y = fast_line(p + x_length, y_length);
                    if (y == no_value)
                        break;
                    *v++ = Vertex{std::int16_t(x), std::int16_t(y)};
                    p += x_length + y_length;
                }
                line_ = 2 + 2 * std::size_t(v - vertices_.data());
                if (line_ > lines_)
                    break;
            }
            int length = 0;
            int value = end - p >= longest_line ? fast_line(p, length) : no_value;
            // A negative first line is the slow path's to explain.
            if (value == no_value || (line_ == 1 && value < 0)) {
                if (end - p < longest_line && !at_end)
                    return p;
                value = slow_line(p, end, length);
                if (value == no_value)
                    return p;
            }
            store(value);
            p += length;
        }
        if (!error && p != end)
            fail(line_, 1,
                 "unexpected data after the last line; an outline whose highest index is "
                     + std::to_string(last_) + " has " + std::to_string(lines_) + " lines");
        return p;
    }

    CollisionResult finish()
    {
        CollisionResult result;
        if (error)
            result.error = std::move(error);
        else
            result.vertices = std::move(vertices_);
        return result;
    }

    std::optional<CollisionError> error;

private:
    void store(int value)
    {
        if (line_ == 1) {
            last_ = value;
            lines_ = 2 * std::size_t(value) + 3;
            vertices_.resize(std::size_t(value) + 1);
        } else {
            Vertex &v = vertices_[(line_ - 2) / 2];
            (line_ % 2 == 0 ? v.x : v.y) = std::int16_t(value);
        }
        ++line_;
    }

    void fail(std::size_t line, std::size_t column, std::string message)
    {
        error = CollisionError{line, column, std::move(message)};
    }

    // The same lines as fast_line, byte by byte, naming the first fault.
    int slow_line(const char *start, const char *end, int &length)
    {
        const bool first = line_ == 1;
        const char *p = start;
        const auto column = [&] { return std::size_t(p - start) + 1; };
        const auto ended = [&] {
            fail(line_, column(),
                 "the file ends in the middle of the line (each line ends with a blank, CR and LF)");
            return no_value;
        };
        if (p == end) {
            if (first)
                fail(1, 1, "the file is empty");
            else
                fail(line_, 1,
                     "the file ends after line " + std::to_string(line_ - 1)
                         + ", but an outline whose highest index is " + std::to_string(last_)
                         + " has " + std::to_string(lines_) + " lines");
            return no_value;
        }
        const char sign = *p;
        if (sign != ' ' && sign != '-') {
            fail(line_, 1, "expected a blank or '-' at the start of the line, found " + describe(sign));
            return no_value;
        }
        ++p;
        const char *digits = p;
        long magnitude = 0;
        while (p != end && *p >= '0' && *p <= '9' && p - digits < 6)
            magnitude = magnitude * 10 + (*p++ - '0');
        const std::ptrdiff_t count = p - digits;
        if (count == 0) {
            if (p == end)
                return ended();
            fail(line_, 2, "expected a decimal digit after the sign, found " + describe(*p));
            return no_value;
        }
        if (count > 1 && *digits == '0') {
            fail(line_, 2, "the number has a leading zero");
            return no_value;
        }
        const std::string text = std::string(sign == '-' ? "-" : "") + std::string(digits, p)
                                 + (p != end && *p >= '0' && *p <= '9' ? "..." : "");
        const long value = sign == '-' ? -magnitude : magnitude;
        if (first && (value < 0 || value > 32767 || count > 5)) {
            fail(1, 1, "the highest vertex index must be 0 to 32767, not " + text);
            return no_value;
        }
        if (value < -32768 || value > 32767 || count > 5) {
            fail(line_, 1, "the value " + text + " is outside the signed 16-bit range -32768 to 32767");
            return no_value;
        }
        if (sign == '-' && magnitude == 0) {
            fail(line_, 1, "zero is written without a minus sign");
            return no_value;
        }
        if (p == end)
            return ended();
        if (*p != ' ') {
            fail(line_, column(), "expected a blank after the digits, found " + describe(*p));
            return no_value;
        }
        ++p;
        if (p == end)
            return ended();
        if (*p != '\r') {
            fail(line_, column(),
                 *p == '\n' ? std::string("expected CR LF at the end of the line, found LF alone")
                            : "expected CR LF after the blank, found " + describe(*p));
            return no_value;
        }
        ++p;
        if (p == end)
            return ended();
        if (*p != '\n') {
            fail(line_, column(), "expected LF after CR, found " + describe(*p));
            return no_value;
        }
        ++p;
        length = int(p - start);
        return int(value);
    }

    std::size_t line_ = 1;
    std::size_t lines_ = 1; // until line 1 tells
    int last_ = 0;
    std::vector<Vertex> vertices_;
};

struct FileCloser {
    void operator()(std::FILE *file) const { std::fclose(file); }
};

// The path for a message as the user gave it: its bytes on POSIX systems, UTF-8 on Windows.
inline std::string display(const std::filesystem::path &path)
{
#ifdef _WIN32
    const auto text = path.u8string(); // std::u8string from C++20 on
    return std::string(text.begin(), text.end());
#else
    return path.native();
#endif
}

inline std::FILE *open_for_reading(const std::filesystem::path &path)
{
#ifdef _WIN32
    // The wide name: the narrow one goes through the code page, which cannot spell every name.
    return _wfopen(path.c_str(), L"rb");
#else
    return std::fopen(path.c_str(), "rb");
#endif
}

} // namespace detail

// Parses a collision file's bytes already in memory (an asset pack, a resource system).
inline CollisionResult parse_collision(const char *data, std::size_t size)
{
    detail::Parser parser;
    parser.feed(data, data + size, true);
    return parser.finish();
}

inline CollisionResult parse_collision(std::string_view bytes)
{
    return parse_collision(bytes.data(), bytes.size());
}

// Reads a collision file from a path, in pieces: a file of any size, a pipe or a device is
// read no further than the first fault, and never beyond max_file_bytes and a line. On
// Windows the path is opened by its wide name.
inline CollisionResult read_collision_file(const std::filesystem::path &path)
{
    // std::error_code's message, unlike strerror, may be asked for from any thread.
    const auto failure = [&path](const char *what, int error) {
        CollisionResult result;
        result.error = CollisionError{
            0, 0, std::string(what) + " " + detail::display(path) + ": " + std::generic_category().message(error)};
        return result;
    };
    errno = 0;
    const std::unique_ptr<std::FILE, detail::FileCloser> file(detail::open_for_reading(path));
    if (!file)
        return failure("cannot open", errno);

    constexpr std::size_t piece = 64 * 1024;
    const std::unique_ptr<char[]> buffer(new char[piece]);
    detail::Parser parser;
    std::size_t held = 0;  // bytes at the buffer's start not yet consumed
    std::size_t total = 0; // bytes read so far
    for (;;) {
        errno = 0;
        const std::size_t got = std::fread(buffer.get() + held, 1, piece - held, file.get());
        if (got == 0 && std::ferror(file.get()))
            return failure("cannot read", errno);
        held += got;
        total += got;
        const bool at_end = got == 0 || total > max_file_bytes + detail::longest_line;
        const char *rest = parser.feed(buffer.get(), buffer.get() + held, at_end);
        if (parser.error || at_end)
            break;
        held = std::size_t(buffer.get() + held - rest);
        std::memmove(buffer.get(), rest, held);
    }
    return parser.finish();
}

} // namespace quorvane
