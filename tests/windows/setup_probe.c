// SPDX-License-Identifier: MIT
// What the Quorvane installer's window shows, for the test that goes through it as a person
// does. Wine draws a window's controls inside one X window, where X tools cannot tell one page
// from the next; from inside Wine they are ordinary windows.
//
// Prints, while the installer's window is there (captioned "Quorvane Setup", and on some pages
// more after it; or the caption given, "Quorvane Uninstall" for the uninstaller's):
//   window <TAB> foreground|background <TAB> default button's id <TAB> focused control's id
//          <TAB> caption
// then one line for each visible control, the current page's included:
//   id <TAB> class <TAB> enabled|disabled <TAB> checked|unchecked|- <TAB> text
// and exits 0; exits 1, printing nothing, while there is no such window.
#include <windows.h>
#include <stdio.h>
#include <stdlib.h>
#include <wchar.h>

// Another process's controls: WM_GETTEXT with a limit, so that a busy installer cannot hang
// the probe (GetWindowText reads only the captions of another process's windows).
static const UINT patience_ms = 2000;

static void print_text(const wchar_t *text)
{
    char utf8[1024];
    int length = WideCharToMultiByte(CP_UTF8, 0, text, -1, utf8, sizeof utf8, NULL, NULL);
    if (length == 0)
        return;
    // One control, one line: the licence's text has line breaks of its own.
    for (char *c = utf8; *c; ++c)
        if (*c == '\r' || *c == '\n' || *c == '\t')
            *c = ' ';
    fputs(utf8, stdout);
}

static const char *check_state(HWND control, const wchar_t *class_name)
{
    if (lstrcmpiW(class_name, L"Button") != 0)
        return "-";
    LONG type = GetWindowLongW(control, GWL_STYLE) & BS_TYPEMASK;
    if (type != BS_CHECKBOX && type != BS_AUTOCHECKBOX && type != BS_3STATE && type != BS_AUTO3STATE)
        return "-";
    DWORD_PTR state = BST_UNCHECKED;
    SendMessageTimeoutW(control, BM_GETCHECK, 0, 0, SMTO_ABORTIFHUNG, patience_ms, &state);
    return state == BST_CHECKED ? "checked" : "unchecked";
}

static BOOL CALLBACK print_control(HWND control, LPARAM unused)
{
    (void)unused;
    if (!IsWindowVisible(control))
        return TRUE;
    wchar_t class_name[64] = L"";
    wchar_t text[256] = L"";
    GetClassNameW(control, class_name, ARRAYSIZE(class_name));
    DWORD_PTR copied = 0;
    if (!SendMessageTimeoutW(control, WM_GETTEXT, ARRAYSIZE(text), (LPARAM)text, SMTO_ABORTIFHUNG,
                             patience_ms, &copied))
        text[0] = L'\0';
    text[ARRAYSIZE(text) - 1] = L'\0';
    // An icon's resource number, not a text.
    if (text[0] == 0xFFFF)
        text[0] = L'\0';
    printf("%d\t", GetDlgCtrlID(control));
    print_text(class_name);
    printf("\t%s\t%s\t", IsWindowEnabled(control) ? "enabled" : "disabled", check_state(control, class_name));
    print_text(text);
    putchar('\n');
    return TRUE;
}

static wchar_t caption[64] = L"Quorvane Setup";

// The installer's own window, not a message box of its: those have the same caption and
// belong to it.
static BOOL CALLBACK find_setup(HWND window, LPARAM found)
{
    wchar_t text[256] = L"";
    GetWindowTextW(window, text, ARRAYSIZE(text));
    if (!IsWindowVisible(window) || GetWindow(window, GW_OWNER) != NULL ||
        wcsncmp(text, caption, wcslen(caption)) != 0)
        return TRUE;
    *(HWND *)found = window;
    return FALSE;
}

int main(int argc, char *argv[])
{
    if (argc > 1)
        mbstowcs(caption, argv[1], ARRAYSIZE(caption) - 1);
    HWND setup = NULL;
    EnumWindows(find_setup, (LPARAM)&setup);
    if (setup == NULL)
        return 1;
    wchar_t text[256] = L"";
    GetWindowTextW(setup, text, ARRAYSIZE(text));
    DWORD_PTR default_button = 0;
    SendMessageTimeoutW(setup, DM_GETDEFID, 0, 0, SMTO_ABORTIFHUNG, patience_ms, &default_button);
    GUITHREADINFO thread = {.cbSize = sizeof thread};
    GetGUIThreadInfo(GetWindowThreadProcessId(setup, NULL), &thread);
    printf("window\t%s\t%d\t%d\t", GetForegroundWindow() == setup ? "foreground" : "background",
           HIWORD(default_button) == DC_HASDEFID ? (int)LOWORD(default_button) : 0,
           thread.hwndFocus ? GetDlgCtrlID(thread.hwndFocus) : 0);
    print_text(text);
    putchar('\n');
    EnumChildWindows(setup, print_control, 0);
    return fflush(stdout) == 0 ? 0 : 1;
}
