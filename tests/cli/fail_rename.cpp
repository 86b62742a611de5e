// Preloaded into tesk-cli by the tests: the rename numbered by
// TESK_FAIL_RENAME_AT (1 for the first) fails with "No space left on
// device"; every other rename is the system's own.
#include <dlfcn.h>

#include <cerrno>
#include <cstdlib>

extern "C" int rename(const char* from, const char* to) {
  using Rename = int (*)(const char*, const char*);
  static const Rename real = reinterpret_cast<Rename>(dlsym(RTLD_NEXT, "rename"));
  static int calls = 0;
  const char* at = std::getenv("TESK_FAIL_RENAME_AT");
  if (at && ++calls == std::atoi(at)) {
    errno = ENOSPC;
    return -1;
  }
  return real(from, to);
}
