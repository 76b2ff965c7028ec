// SPDX-License-Identifier: MIT
// Starts a program with the command line given as this one's only argument, exactly as
// written, waits for it and exits with its status. Wine quotes every argument that has a
// space in it, and cmd.exe adds rules of its own; a script that calls an installer or an
// uninstaller (PowerShell, a build script) hands Windows one command line like this one.
#include <windows.h>
#include <shellapi.h>
#include <stdio.h>

int main(void)
{
    int count = 0;
    wchar_t **arguments = CommandLineToArgvW(GetCommandLineW(), &count);
    if (!arguments || count != 2) {
        fputs("usage: run_command_line \"COMMAND LINE\"\n", stderr);
        return 64;
    }
    STARTUPINFOW startup = {.cb = sizeof startup};
    PROCESS_INFORMATION process;
    if (!CreateProcessW(NULL, arguments[1], NULL, NULL, FALSE, 0, NULL, NULL, &startup, &process)) {
        fprintf(stderr, "run_command_line: cannot start it (error %lu)\n", GetLastError());
        return 65;
    }
    WaitForSingleObject(process.hProcess, INFINITE);
    DWORD status = 1;
    GetExitCodeProcess(process.hProcess, &status);
    return (int)status;
}
