// Scrambling of the passwords kept in the password history (master.pwd):
// a repeating 8-byte XOR, so the same call scrambles and unscrambles.
// This hides a password from a glance at the file; it is not encryption.
#pragma once

#include "platform/types.h"

class CCrypto {
 public:
  CCrypto() = default;
  virtual ~CCrypto() = default;

  // Scrambles text in place; work (at least strlen(text) + 1 bytes) ends
  // holding the same bytes. Always TRUE.
  BOOL ScrambleString(char* text, char* work);
};
