// SPDX-License-Identifier: MIT
// Starts a program with the command line given as this one's last argument, exactly as
// written, waits for it and exits with its status. Wine quotes every argument that has a
// space in it, and cmd.exe adds rules of its own; a script that calls an installer or an
// uninstaller (PowerShell, a build script) hands Windows one command line like this one.
//
// With --in-console, starts it as cmd.exe starts a windowed program: in a console of this
// program's own, with no standard handles and not attached to it; then prints, on this
// program's own standard output, the console's first lines.
#include <windows.h>
#include <shellapi.h>
#include <stdio.h>
#include <wchar.h>

// The console's first lines, in UTF-8, to the handle given.
static int print_console(HANDLE out)
{
    HANDLE screen = CreateFileW(L"CONOUT$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                NULL, OPEN_EXISTING, 0, NULL);
    CONSOLE_SCREEN_BUFFER_INFO info;
    if (screen == INVALID_HANDLE_VALUE || !GetConsoleScreenBufferInfo(screen, &info)) {
        fprintf(stderr, "run_command_line: cannot read the console (error %lu)\n", GetLastError());
        return 0;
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
    return 1;
}

int main(void)
{
    int count = 0;
    wchar_t **arguments = CommandLineToArgvW(GetCommandLineW(), &count);
    const int in_console = arguments && count == 3 && wcscmp(arguments[1], L"--in-console") == 0;
    if (!arguments || count != 2 + in_console) {
        fputs("usage: run_command_line [--in-console] \"COMMAND LINE\"\n", stderr);
        return 64;
    }
    HANDLE out = GetStdHandle(STD_OUTPUT_HANDLE);
    STARTUPINFOW startup = {.cb = sizeof startup};
    DWORD flags = 0;
    if (in_console) {
        FreeConsole();
        if (!AllocConsole()) {
            fprintf(stderr, "run_command_line: no console of its own (error %lu)\n", GetLastError());
            return 65;
        }
        startup.dwFlags = STARTF_USESTDHANDLES;
        flags = DETACHED_PROCESS;
    }
    PROCESS_INFORMATION process;
    if (!CreateProcessW(NULL, arguments[count - 1], NULL, NULL, FALSE, flags, NULL, NULL, &startup, &process)) {
        fprintf(stderr, "run_command_line: cannot start it (error %lu)\n", GetLastError());
        return 65;
    }
    WaitForSingleObject(process.hProcess, INFINITE);
    DWORD status = 1;
    GetExitCodeProcess(process.hProcess, &status);
    if (in_console && !print_console(out))
        return 65;
    return (int)status;
}
