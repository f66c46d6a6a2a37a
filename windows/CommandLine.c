/* Argument quoting for the launcher's command lines. */
#include "windows/CommandLine.h"

static bool needsQuotes(const wchar_t* argument) {
    /* An empty argument must be quoted, or it would vanish from the command line. */
    if (!*argument) return true;
    for (const wchar_t* c = argument; *c; ++c)
        if (*c == L' ' || *c == L'\t' || *c == L'\n' || *c == L'\v' || *c == L'"') return true;
    return false;
}

static void appendBackslashes(WideText* text, size_t count) {
    for (size_t i = 0; i < count; ++i) wideTextAppendChar(text, L'\\');
}

void appendQuotedArgument(WideText* commandLine, const wchar_t* argument) {
    /* Arguments after the first are separated by one space. */
    if (commandLine->length > 0) wideTextAppendChar(commandLine, L' ');
    if (!needsQuotes(argument)) {
        wideTextAppend(commandLine, argument);
        return;
    }
    wideTextAppendChar(commandLine, L'"');
    for (const wchar_t* c = argument;; ++c) {
        size_t backslashes = 0;
        /* A run of backslashes is counted first, because how many to write depends on what follows
           the run. */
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
            /* Before a quote the run is doubled and one more escapes the quote. The argument a\"b
               becomes "a\\\"b". */
            appendBackslashes(commandLine, backslashes * 2 + 1);
        } else {
            /* Backslashes not before a quote or the end are literal and are copied as they are. */
            appendBackslashes(commandLine, backslashes);
        }
        wideTextAppendChar(commandLine, *c);
    }
    wideTextAppendChar(commandLine, L'"');
}
