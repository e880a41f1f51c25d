// String values of the product's configuration key (HKLM, 32-bit view),
// the console's own key number among them.
#pragma once

#include <cstddef>
#include <string>

#include "platform/types.h"

// A string value of the configuration key, cut to the bytes the caller
// reads (limit, terminator included; 0: whole); false when the key or value
// is missing.
// limit: the size of the read buffer; a longer value is cut to fit, or with
// whole set, is not read at all (as a read into a buffer too small fails).
bool ReadConfigString(const char* name, std::string& out, size_t limit = 0, bool whole = false);

// Where the console's own key number is configured: a string value of the
// product's configuration key.
inline constexpr const char* kConsoleKeyValue = "KeyNo";

// The console PC's own key number into buf (cut to size); FALSE when it is
// not configured (missing or empty value).
BOOL GetConsoleKeyNo(char* buf, size_t size);
