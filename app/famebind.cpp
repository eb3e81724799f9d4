// FAME's interface library, bound by name at the first FAME use: FAME's own
// libchli.so where it is installed, else the shipped stub library. A static
// program cannot load it and keeps the compiled-in stub.
#include "app/session.h"
#include "dataio/outside/fame.h"

#ifndef MOLV_FAME_BUILTIN_ONLY
#include <dlfcn.h>
#endif

namespace {

#ifndef MOLV_FAME_BUILTIN_ONLY
const FameCalls* LoadFameLibrary() {
  static FameCalls calls;
  static bool tried = false;
  static bool bound = false;
  if (tried) return bound ? &calls : nullptr;
  tried = true;
  void* library = dlopen("libchli.so", RTLD_NOW | RTLD_LOCAL);
  if (!library) return nullptr;
  // The table is the 21 calls in the order of their names.
  void** slots = reinterpret_cast<void**>(&calls);
  static_assert(sizeof(FameCalls) == sizeof(void*) * 21);
  for (int i = 0; i < 21; ++i) {
    slots[i] = dlsym(library, kFameCallNames[i]);
    if (!slots[i]) {
      dlclose(library);
      return nullptr;
    }
  }
  bound = true;
  return &calls;
}
#endif

}  // namespace

void InstallFameBinding() {
#ifndef MOLV_FAME_BUILTIN_ONLY
  SetFameCallsLoader(LoadFameLibrary);
#endif
}
