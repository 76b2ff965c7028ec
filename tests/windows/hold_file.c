// SPDX-License-Identifier: MIT
// Holds a file open, sharing only reading, as a virus scanner or an indexer may hold one, so that
// nothing can delete it; prints "held" once it does, and holds it until it is ended.
#include <windows.h>
#include <stdio.h>

int main(int argc, char *argv[])
{
    if (argc != 2) {
        fputs("usage: hold_file FILE\n", stderr);
        return 64;
    }
    HANDLE file = CreateFileA(argv[1], GENERIC_READ, FILE_SHARE_READ, NULL, OPEN_EXISTING, 0, NULL);
    if (file == INVALID_HANDLE_VALUE) {
        fprintf(stderr, "hold_file: cannot open %s (error %lu)\n", argv[1], GetLastError());
        return 65;
    }
    puts("held");
    fflush(stdout);
    Sleep(INFINITE);
    return 0;
}
