#include "settings/crypto.h"

#include <cstring>

BOOL CCrypto::ScrambleString(char* text, char* work) {
  // The key bytes all lie in 0xF8-0xFF: no byte of ASCII or UTF-8 text
  // equals one of them, so no character turns into the terminator, and no
  // ASCII byte turns into CR, LF, "$" or "#" of the history line. The bytes
  // are part of the history file's format: changing them makes old lines
  // unreadable.
  unsigned char key[8];
  key[0] = 0xFA;
  key[1] = 0xF9;
  key[2] = 0xFC;
  key[3] = 0xFE;
  key[4] = 0xF8;
  key[5] = 0xFD;
  key[6] = 0xFB;
  key[7] = 0xFF;

  const size_t n = strlen(text);
  memcpy(work, text, n + 1);
  for (size_t i = 0; i < n; ++i) work[i] = static_cast<char>(static_cast<unsigned char>(work[i]) ^ key[i % 8]);
  // Copied back up to the first zero, as the history reader expects.
  strcpy(text, work);
  return TRUE;
}
