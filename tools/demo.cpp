// corvane-demo ROOT MODULEDIR: builds a demo machine root.
#include <cstdio>

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: corvane-demo ROOT MODULEDIR\n");
    return 2;
  }
  std::printf("demo root not written yet\n");
  return 0;
}
