/* Handle parsing and argument quoting for the launcher's command lines. */
#include "CommandLine.h"

static int hexDigitValue(wchar_t c) {
    if (c >= L'0' && c <= L'9') return c - L'0';
    if (c >= L'a' && c <= L'f') return c - L'a' + 10;
    if (c >= L'A' && c <= L'F') return c - L'A' + 10;
    return -1;
}

bool parseHandleArgument(const wchar_t* text, uint32_t* handle) {
    if (!text || !*text) return false;
    uint64_t value = 0;
    for (const wchar_t* c = text; *c; ++c) {
        const int digit = hexDigitValue(*c);
        if (digit < 0) return false;
        value = value * 16 + (uint64_t)digit;
        if (value > 0xFFFFFFFFu) return false;
    }
    *handle = (uint32_t)value;
    return true;
}

static bool needsQuotes(const wchar_t* argument) {
    if (!*argument) return true;
    for (const wchar_t* c = argument; *c; ++c)
        if (*c == L' ' || *c == L'\t' || *c == L'\n' || *c == L'\v' || *c == L'"') return true;
    return false;
}

static void appendBackslashes(WideText* text, size_t count) {
    for (size_t i = 0; i < count; ++i) wideTextAppendChar(text, L'\\');
}

void appendQuotedArgument(WideText* commandLine, const wchar_t* argument) {
    if (commandLine->length > 0) wideTextAppendChar(commandLine, L' ');
    if (!needsQuotes(argument)) {
        wideTextAppend(commandLine, argument);
        return;
    }
    wideTextAppendChar(commandLine, L'"');
    for (const wchar_t* c = argument;; ++c) {
        size_t backslashes = 0;
        while (*c == L'\\') {
            ++backslashes;
            ++c;
        }
        if (!*c) {
            /* Before the closing quote every backslash is doubled. */
            appendBackslashes(commandLine, backslashes * 2);
            break;
        }
        if (*c == L'"') {
            appendBackslashes(commandLine, backslashes * 2 + 1);
        } else {
            appendBackslashes(commandLine, backslashes);
        }
        wideTextAppendChar(commandLine, *c);
    }
    wideTextAppendChar(commandLine, L'"');
}
