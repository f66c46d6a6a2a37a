/* Growable wide strings and the UTF-8 conversions the Unix side needs. */
#include "windows/WideText.h"

#include <windows.h>

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

/* Running out of memory in a launcher of a few kilobytes of text leaves
 * nothing sensible to do but stop. */
static void* checked(void* pointer) {
    if (!pointer) ExitProcess(255);
    return pointer;
}

/* Grows the buffer by doubling, starting from 64, until it fits the length, the extra characters
   and one terminator. For example, length 60 plus 10 extra needs 71, so a capacity of 64 becomes
   128. */
static void reserve(WideText* text, size_t extra) {
    if (text->length + extra + 1 <= text->capacity) return;
    size_t capacity = text->capacity ? text->capacity : 64;
    while (capacity < text->length + extra + 1) capacity *= 2;
    text->data = checked(realloc(text->data, capacity * sizeof(wchar_t)));
    text->capacity = capacity;
}

void wideTextInit(WideText* text) {
    text->data = NULL;
    text->length = 0;
    text->capacity = 0;
    /* Allocates the first 64 characters at once, so data is non-null and can hold its terminator
       before any append. */
    reserve(text, 0);
    text->data[0] = L'\0';
}

void wideTextFree(WideText* text) {
    free(text->data);
    text->data = NULL;
    text->length = text->capacity = 0;
}

void wideTextAppend(WideText* text, const wchar_t* more) {
    const size_t n = wcslen(more);
    reserve(text, n);
    /* Copies n + 1 characters to carry the terminator along, while the length grows by only n. */
    memcpy(text->data + text->length, more, (n + 1) * sizeof(wchar_t));
    text->length += n;
}

void wideTextAppendChar(WideText* text, wchar_t c) {
    reserve(text, 1);
    text->data[text->length++] = c;
    text->data[text->length] = L'\0';
}

void wideTextAppendFormatV(WideText* text, const wchar_t* format, va_list args) {
    va_list counting;
    /* The counting pass consumes its va_list, so it gets a copy and args stays usable for the
       write below. */
    va_copy(counting, args);
    const int n = _vscwprintf(format, counting);
    va_end(counting);
    /* Empty output or a formatting error leaves the text unchanged. */
    if (n <= 0) return;
    reserve(text, (size_t)n);
    _vsnwprintf(text->data + text->length, (size_t)n + 1, format, args);
    text->length += (size_t)n;
    text->data[text->length] = L'\0';
}

char* toUtf8(const wchar_t* text) {
    /* A length of -1 makes the count include the null terminator, so the second call fills a
       buffer that also ends in null. */
    const int n = WideCharToMultiByte(CP_UTF8, 0, text, -1, NULL, 0, NULL, NULL);
    if (n <= 0) return NULL;
    char* result = checked(malloc((size_t)n));
    WideCharToMultiByte(CP_UTF8, 0, text, -1, result, n, NULL, NULL);
    return result;
}

wchar_t* fromUtf8(const char* text) {
    const int n = MultiByteToWideChar(CP_UTF8, 0, text, -1, NULL, 0);
    if (n <= 0) return NULL;
    wchar_t* result = checked(malloc((size_t)n * sizeof(wchar_t)));
    MultiByteToWideChar(CP_UTF8, 0, text, -1, result, n);
    return result;
}
