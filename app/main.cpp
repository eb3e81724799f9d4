// molvw32: runs programs in batch mode (/RUN file) or reads statements from standard input.
#include <cstdio>

int main(int argc, char** argv) {
  std::fprintf(stderr, "molvw32: the interpreter is not built yet\n");
  return 1;
}
