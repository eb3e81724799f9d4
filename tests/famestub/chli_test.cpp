// libchli.so: exactly FAME's 24 entry points, each setting status 513 and
// leaving every other argument as it was.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <set>
#include <string>

namespace {

// The library is opened on the first call and the handle is kept for the rest of the process.
// RTLD_NOW resolves its undefined functions at once, so an unresolved one fails the load rather
// than a later call. RTLD_LOCAL keeps its symbols from serving other libraries.
void* Library() {
  static void* handle = dlopen(MOLV_CHLI_PATH, RTLD_NOW | RTLD_LOCAL);
  return handle;
}

template <class F>
F Entry(const char* name) {
  // dlsym knows only the name, not the signature. F is therefore the caller's statement of the
  // argument list, and the compiler cannot check it against the library.
  void* p = dlsym(Library(), name);
  EXPECT_NE(p, nullptr) << name;
  return reinterpret_cast<F>(p);
}

TEST(FameStub, ExportsTheTwentyFourNamesOnly) {
  // The -D option lists the dynamic symbol table, which is what a program linking to the library
  // sees, and --defined-only leaves out the symbols the library imports.
  const std::string command = std::string("nm -D --defined-only ") + MOLV_CHLI_PATH;
  FILE* pipe = popen(command.c_str(), "r");
  ASSERT_NE(pipe, nullptr);
  std::set<std::string> functions, others;
  char line[512];
  while (std::fgets(line, sizeof line, pipe)) {
    char address[64], kind[8], name[256];
    // Lines without an address, a kind and a name are skipped. Each width is one less than its
    // buffer, which leaves room for the terminating zero.
    if (std::sscanf(line, "%63s %7s %255s", address, kind, name) != 3) continue;
    (std::strcmp(kind, "T") == 0 ? functions : others).insert(name);
  }
  // pclose returns the exit status of the command, so an nm that is absent or fails stops the test
  // here rather than showing up as a difference in the names.
  ASSERT_EQ(pclose(pipe), 0);
  const std::set<std::string> expected = {
      "cfmcldb", "cfmdatd", "cfmdatp", "cfmddat", "cfmdes",    "cfmdlen", "cfmdlob", "cfmfame",
      "cfmfin",  "cfmini",  "cfmnwob", "cfmopdb", "cfmopwk",   "cfmosiz", "cfmpdat", "cfmpfrq",
      "cfmrrng_f", "cfmsdes", "cfmsdoc", "cfmsrng", "cfmufrq", "cfmwhat", "cfmwrng", "cfmwrng_f"};
  // Comparing whole sets catches both a missing entry point and an additional exported function.
  EXPECT_EQ(functions, expected);
  // The version script leaves no other symbol defined, beyond the linker's
  // version node.
  for (const std::string& s : others) EXPECT_EQ(s.find("cfm"), std::string::npos) << s;
  EXPECT_LE(others.size(), 1u);
}

// Sentinel arguments: integers, out-words and texts that must come back as
// they went in.
struct Args {
  // Each word has its own value, so a changed word shows, and so would two swapped ones. The calls
  // below use words 0 to 14; the last five are never passed and would reveal a write running past
  // the others.
  int words[20];
  char text1[16] = "object";
  char text2[16] = "description";
  double values[4] = {1.5, 2.5, 3.5, 4.5};
  Args() {
    for (int i = 0; i < 20; ++i) words[i] = 1000 + i;
  }
  bool Untouched() const {
    for (int i = 0; i < 20; ++i)
      if (words[i] != 1000 + i) return false;
    return std::strcmp(text1, "object") == 0 && std::strcmp(text2, "description") == 0 && values[0] == 1.5 &&
           values[3] == 4.5;
  }
};

TEST(FameStub, EveryCallSetsStatus513AndNothingElse) {
  // Must come before the first Entry call: with glibc a null handle means the default search
  // scope, so dlsym would look for the names elsewhere in the process.
  ASSERT_NE(Library(), nullptr) << dlerror();
  int status;
  // One set of sentinels serves all the calls and is checked once at the end. A change made by one
  // call stays visible there, but the check does not tell which call made it.
  Args a;
  int* w = a.words;
  const int k = 7;
  using P1 = void (*)(int*);
  for (const char* name : {"cfmini", "cfmfin", "cfmdes", "cfmufrq", "cfmwrng"}) {
    // Status is cleared before every call, since a 513 left by the previous call would otherwise
    // pass for the result of this one.
    status = 0;
    Entry<P1>(name)(&status);
    EXPECT_EQ(status, 513) << name;
  }
  status = 0;
  Entry<void (*)(int*, int*)>("cfmopwk")(&status, &w[0]);
  EXPECT_EQ(status, 513);
  status = 0;
  Entry<void (*)(int*, char*)>("cfmfame")(&status, a.text1);
  EXPECT_EQ(status, 513);
  status = 0;
  Entry<void (*)(int*, int*, char*, int)>("cfmopdb")(&status, &w[0], a.text1, 3);
  EXPECT_EQ(status, 513);
  status = 0;
  Entry<void (*)(int*, int)>("cfmcldb")(&status, k);
  EXPECT_EQ(status, 513);
  status = 0;
  Entry<void (*)(int*, int, char*, int*, int*)>("cfmdlen")(&status, k, a.text1, &w[0], &w[1]);
  EXPECT_EQ(status, 513);
  status = 0;
  Entry<void (*)(int*, int, char*, int*, int*, int*, int*, int*, int*, int*, int*, int*, int*, int*, int*, int*,
                 int*, int*, char*, char*)>("cfmwhat")(&status, k, a.text1, &w[0], &w[1], &w[2], &w[3], &w[4],
                                                      &w[5], &w[6], &w[7], &w[8], &w[9], &w[10], &w[11], &w[12],
                                                      &w[13], &w[14], a.text1, a.text2);
  EXPECT_EQ(status, 513);
  status = 0;
  Entry<void (*)(int*, int, int*, int*, int*, int*, int*, int*)>("cfmsrng")(&status, 129, &w[0], &w[1], &w[2],
                                                                            &w[3], &w[4], &w[7]);
  EXPECT_EQ(status, 513);
  for (const char* name : {"cfmrrng_f", "cfmwrng_f"}) {
    status = 0;
    // The last pointer is null, so the entry point must return without reading or writing through
    // it.
    Entry<void (*)(int*, int, char*, int*, void*, int, void*)>(name)(&status, k, a.text1, &w[0], a.values, 0,
                                                                      nullptr);
    EXPECT_EQ(status, 513) << name;
  }
  status = 0;
  Entry<void (*)(int*, int, char*, int*, int*, int*, int*, int*, int*, int*)>("cfmosiz")(
      &status, k, a.text1, &w[0], &w[1], &w[2], &w[3], &w[4], &w[5], &w[6]);
  EXPECT_EQ(status, 513);
  status = 0;
  Entry<void (*)(int*, int, char*)>("cfmdlob")(&status, k, a.text1);
  EXPECT_EQ(status, 513);
  status = 0;
  // Apart from status and the object name, everything here is passed by value, so the callee has
  // nothing else of the caller's to change.
  Entry<void (*)(int*, int, char*, int, int, int, int, int)>("cfmnwob")(&status, k, a.text1, 1, 129, 5, 1, 4);
  EXPECT_EQ(status, 513);
  for (const char* name : {"cfmsdes", "cfmsdoc"}) {
    status = 0;
    Entry<void (*)(int*, int, char*, char*)>(name)(&status, k, a.text1, a.text2);
    EXPECT_EQ(status, 513) << name;
  }
  status = 0;
  Entry<void (*)(int*, int*, int, int, int, int)>("cfmpfrq")(&status, &w[0], 225, 13, 0, 0);
  EXPECT_EQ(status, 513);
  status = 0;
  Entry<void (*)(int*, int, int*, int, int, int)>("cfmddat")(&status, 17, &w[0], 1990, 1, 1);
  EXPECT_EQ(status, 513);
  status = 0;
  Entry<void (*)(int*, int, int, int*, int*)>("cfmdatp")(&status, 17, 5, &w[0], &w[1]);
  EXPECT_EQ(status, 513);
  status = 0;
  Entry<void (*)(int*, int, int*, int, int)>("cfmpdat")(&status, 17, &w[0], 1990, 1);
  EXPECT_EQ(status, 513);
  status = 0;
  Entry<void (*)(int*, int, int, int*, int*, int*)>("cfmdatd")(&status, 17, 5, &w[0], &w[1], &w[2]);
  EXPECT_EQ(status, 513);
  EXPECT_TRUE(a.Untouched());
}

}  // namespace
