// String helpers the program knows from the C runtime and the shell.
#pragma once

#include "platform/types.h"

// ASCII case-insensitive comparisons, as the C runtime does them.
int _stricmp(const char* a, const char* b);
int _strnicmp(const char* a, const char* b, size_t n);
int _strcmpi(const char* a, const char* b);
// In place; return their argument.
char* _strupr(char* s);
char* _strlwr(char* s);

// First occurrence of find in s without regard to case, or NULL. An empty
// find matches at s.
char* StrStrIA(const char* s, const char* find);

// Size as the shell shows it: "532 bytes", "1.50 KB", "12.3 MB", "1023 KB",
// "1.00 GB": three significant digits, cut rather than rounded, units KB
// to EB in steps of 1024. The text is cut to cchBuf (with its NUL); returns
// buf (NULL when buf is NULL or cchBuf is 0).
char* StrFormatByteSize64A(LONGLONG qdw, char* buf, UINT cchBuf);
