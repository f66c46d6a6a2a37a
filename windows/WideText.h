/* A growable wide-character string, enough for building command lines,
 * paths and messages without fixed-size buffers. */
#pragma once

#include <stdarg.h>
#include <stddef.h>
#include <wchar.h>

typedef struct WideText {
    wchar_t* data; /* always terminated; never null after wideTextInit */
    size_t length;
    size_t capacity;
} WideText;

void wideTextInit(WideText* text);
void wideTextFree(WideText* text);
void wideTextAppend(WideText* text, const wchar_t* more);
void wideTextAppendChar(WideText* text, wchar_t c);
/* Appends printf-style formatted text, the arguments as a va_list. */
void wideTextAppendFormatV(WideText* text, const wchar_t* format, va_list args);

/* UTF-8 <-> UTF-16. The results are malloc'ed, null on failure. */
char* toUtf8(const wchar_t* text);
wchar_t* fromUtf8(const char* text);
