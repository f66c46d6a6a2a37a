/* Error reporting of the launcher. */
#include "windows/Messages.h"

#include "windows/WideText.h"

#include <windows.h>

#include <stdlib.h>
#include <string.h>

static int messagesToStderr(void) {
    wchar_t value[16];
    const DWORD n = GetEnvironmentVariableW(L"LANTREVO_LAUNCHER_MESSAGES", value, 16);
    /* When the value does not fit, n is the size needed, so a value of 16 or more characters
       fails; the comparison ignores case. */
    return n > 0 && n < 16 && _wcsicmp(value, L"stderr") == 0;
}

void reportError(const wchar_t* text) {
    if (messagesToStderr()) {
        HANDLE err = GetStdHandle(STD_ERROR_HANDLE);
        char* utf8 = toUtf8(text);
        /* With no standard error handle or a failed conversion, the message is dropped and no box
           is shown instead. */
        if (err != NULL && err != INVALID_HANDLE_VALUE && utf8) {
            DWORD written = 0;
            WriteFile(err, "Lantrevo.exe: ", 14, &written, NULL);
            WriteFile(err, utf8, (DWORD)strlen(utf8), &written, NULL);
            WriteFile(err, "\n", 1, &written, NULL);
        }
        free(utf8);
        return;
    }
    /* No owner window is given; MB_SETFOREGROUND asks for the box to come to the front. */
    MessageBoxW(NULL, text, L"Lantrevo", MB_OK | MB_ICONERROR | MB_SETFOREGROUND);
}
