/* A Windows program that keeps a file open with no sharing, as the
 * timetabler keeps a table it has open: under Wine nothing of it shows as a
 * lock on the Unix side, only as the Wine server holding the file open.
 *
 *   ShareModeHolder.exe PATH
 *
 * Opens PATH (which must exist) for reading and writing with share mode 0,
 * prints "held", or "failed=<error>" and ends, and keeps the file until its
 * standard input ends; then it closes the file and prints "closed". */
#include <windows.h>

#include <stdio.h>

int wmain(int argc, wchar_t** argv) {
    if (argc != 2) {
        fprintf(stderr, "usage: ShareModeHolder.exe PATH\n");
        return 2;
    }
    HANDLE file = CreateFileW(argv[1], GENERIC_READ | GENERIC_WRITE, 0, NULL, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, NULL);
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
