// SPDX-License-Identifier: MIT
// Starts a program as cmd.exe starts a windowed one: in a console of this probe's own, with no
// standard handles and not attached to it. Prints, on this probe's own standard output, the
// console's first lines once the program has ended, and exits with the program's status.
#include <windows.h>
#include <shellapi.h>
#include <stdio.h>

int main(void)
{
    int count = 0;
    wchar_t **arguments = CommandLineToArgvW(GetCommandLineW(), &count);
    if (!arguments || count != 2) {
        fputs("usage: console_probe \"COMMAND LINE\"\n", stderr);
        return 64;
    }
    HANDLE out = GetStdHandle(STD_OUTPUT_HANDLE);
    FreeConsole();
    if (!AllocConsole()) {
        fprintf(stderr, "console_probe: no console of its own (error %lu)\n", GetLastError());
        return 65;
    }
    STARTUPINFOW startup = {.cb = sizeof startup, .dwFlags = STARTF_USESTDHANDLES};
    PROCESS_INFORMATION process;
    if (!CreateProcessW(NULL, arguments[1], NULL, NULL, FALSE, DETACHED_PROCESS, NULL, NULL, &startup,
                        &process)) {
        fprintf(stderr, "console_probe: cannot start it (error %lu)\n", GetLastError());
        return 65;
    }
    WaitForSingleObject(process.hProcess, INFINITE);
    DWORD status = 1;
    GetExitCodeProcess(process.hProcess, &status);

    HANDLE screen = CreateFileW(L"CONOUT$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                NULL, OPEN_EXISTING, 0, NULL);
    CONSOLE_SCREEN_BUFFER_INFO info;
    if (screen == INVALID_HANDLE_VALUE || !GetConsoleScreenBufferInfo(screen, &info)) {
        fprintf(stderr, "console_probe: cannot read the console (error %lu)\n", GetLastError());
        return 65;
    }
    for (SHORT row = 0; row < 4 && row < info.dwSize.Y; ++row) {
        wchar_t line[512];
        DWORD read = 0;
        DWORD width = info.dwSize.X < 512 ? (DWORD)info.dwSize.X : 512;
        ReadConsoleOutputCharacterW(screen, line, width, (COORD){0, row}, &read);
        while (read > 0 && line[read - 1] == L' ')
            --read;
        char text[2048];
        int length = WideCharToMultiByte(CP_UTF8, 0, line, (int)read, text, sizeof text - 1, NULL, NULL);
        text[length] = '\n';
        DWORD written;
        WriteFile(out, text, (DWORD)length + 1, &written, NULL);
    }
    return (int)status;
}
