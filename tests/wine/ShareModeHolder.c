/* A Windows program that keeps a file open with no sharing, as the
 * timetabler keeps a table it has open: under Wine nothing of it shows as a
 * lock on the Unix side, only as the Wine server holding the file open.
 *
 *   ShareModeHolder.exe PATH
 *
 * Opens PATH (which must exist) for reading and writing with share mode 0,
 * prints "held", or "failed=<error>" and ends, and keeps the file until its
 * standard input ends; then it closes the file and prints "closed".
 *
 *   ShareModeHolder.exe --later PATH
 *
 * Waits for a line on its standard input, then opens PATH as a friendly
 * Windows program does (sharing reading, writing and deleting), appends "!"
 * to it and prints "written" (or "failed=<error>" and ends); keeps it until
 * its standard input ends, then closes it and prints "closed": a program
 * that opens a table while a conversion runs. */
#include <windows.h>

#include <stdio.h>
#include <wchar.h>

static int holdUntilInputEnds(const wchar_t* path) {
    HANDLE file =
        CreateFileW(path, GENERIC_READ | GENERIC_WRITE, 0, NULL, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, NULL);
    if (file == INVALID_HANDLE_VALUE) {
        printf("failed=%lu\n", (unsigned long)GetLastError());
        fflush(stdout);
        return 1;
    }
    printf("held\n");
    fflush(stdout);

    HANDLE input = GetStdHandle(STD_INPUT_HANDLE);
    char buffer[64];
    DWORD got = 0;
    while (ReadFile(input, buffer, sizeof buffer, &got, NULL) && got > 0) {
    }
    CloseHandle(file);
    printf("closed\n");
    fflush(stdout);
    return 0;
}

static int appendWhenTold(const wchar_t* path) {
    HANDLE input = GetStdHandle(STD_INPUT_HANDLE);
    char c = 0;
    DWORD got = 0;
    while (ReadFile(input, &c, 1, &got, NULL) && got == 1 && c != '\n') {
    }
    HANDLE file = CreateFileW(path, GENERIC_READ | GENERIC_WRITE,
                              FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, NULL, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, NULL);
    if (file == INVALID_HANDLE_VALUE) {
        printf("failed=%lu\n", (unsigned long)GetLastError());
        fflush(stdout);
        return 1;
    }
    DWORD written = 0;
    const BOOL wrote = SetFilePointer(file, 0, NULL, FILE_END) != INVALID_SET_FILE_POINTER &&
                       WriteFile(file, "!", 1, &written, NULL) && written == 1;
    if (wrote)
        printf("written\n");
    else
        printf("failed=%lu\n", (unsigned long)GetLastError());
    fflush(stdout);
    char buffer[64];
    while (wrote && ReadFile(input, buffer, sizeof buffer, &got, NULL) && got > 0) {
    }
    CloseHandle(file);
    printf("closed\n");
    fflush(stdout);
    return wrote ? 0 : 1;
}

int wmain(int argc, wchar_t** argv) {
    if (argc == 2) return holdUntilInputEnds(argv[1]);
    if (argc == 3 && wcscmp(argv[1], L"--later") == 0) return appendWhenTold(argv[2]);
    fprintf(stderr, "usage: ShareModeHolder.exe [--later] PATH\n");
    return 2;
}
