// SPDX-License-Identifier: MIT
// The pointer's shape as the X server shows it now, for tests that look at the busy cursor.
// Usage: cursor_shape THEMES_FOLDER writes a cursor theme "e2e" there, one still image for each
// name a program asks for (an animated theme's frames carry no name); run the program with
// XCURSOR_PATH=THEMES_FOLDER XCURSOR_THEME=e2e. cursor_shape alone prints the name of the cursor
// shown now (the XFixes name its loader gave it), or "unnamed" for one loaded by no name.
// Exit status 2 on any failure.
#include <X11/Xlib.h>
#include <X11/extensions/Xfixes.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace {

// The names Qt and window managers ask for the shapes the tests tell apart.
const char *const Names[] = {"left_ptr", "default", "arrow", "wait", "watch", "left_ptr_watch", "progress",
                             "ibeam", "text", "xterm", "pointer", "hand2"};

void put(std::vector<uint8_t> &bytes, uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        bytes.push_back(uint8_t(value >> (8 * i)));
}

// An Xcursor file of one 8 x 8 image: the file header, its one table entry, the image chunk.
std::vector<uint8_t> cursorFile()
{
    constexpr uint32_t ImageType = 0xfffd0002, Size = 8;
    std::vector<uint8_t> bytes;
    put(bytes, 0x72756358); // "Xcur"
    put(bytes, 16);
    put(bytes, 0x10000);
    put(bytes, 1);
    put(bytes, ImageType);
    put(bytes, Size);
    put(bytes, 28);
    for (uint32_t field : {36u, ImageType, Size, 1u, Size, Size, 0u, 0u, 0u})
        put(bytes, field);
    for (uint32_t i = 0; i < Size * Size; ++i)
        put(bytes, 0xff000000);
    return bytes;
}

bool write(const std::string &path, const std::vector<uint8_t> &bytes)
{
    FILE *file = std::fopen(path.c_str(), "wb");
    if (!file)
        return false;
    const bool written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    return std::fclose(file) == 0 && written;
}

int writeTheme(const std::string &folder)
{
    const std::string theme = folder + "/e2e";
    if ((mkdir(folder.c_str(), 0755) != 0 && errno != EEXIST) || (mkdir(theme.c_str(), 0755) != 0 && errno != EEXIST)
        || (mkdir((theme + "/cursors").c_str(), 0755) != 0 && errno != EEXIST))
        return 2;
    const std::string index = "[Icon Theme]\nName=e2e\n";
    if (!write(theme + "/index.theme", std::vector<uint8_t>(index.begin(), index.end())))
        return 2;
    for (const char *name : Names)
        if (!write(theme + "/cursors/" + name, cursorFile()))
            return 2;
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    if (argc == 2)
        return writeTheme(argv[1]);
    Display *display = XOpenDisplay(nullptr);
    if (!display)
        return 2;
    int event, error;
    XFixesCursorImage *cursor = XFixesQueryExtension(display, &event, &error) ? XFixesGetCursorImage(display) : nullptr;
    if (!cursor)
        return 2;
    std::printf("%s\n", cursor->name && *cursor->name ? cursor->name : "unnamed");
    XFree(cursor);
    XCloseDisplay(display);
    return 0;
}
