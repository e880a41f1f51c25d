/*
 * Prints that the console is not built yet and exits with 0.
 */
#include <cstdio>

int main() {
  std::printf("The console is not built yet.\n");
  return 0;
}
