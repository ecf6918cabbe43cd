#pragma once
// A harness's invariant: when it does not hold, say which and abort, so
// libFuzzer keeps the input that broke it.

#include <sys/resource.h>

#include <cstdio>
#include <cstdlib>

namespace fuzz {

inline void require(bool holds, const char* what) {
  if (holds) return;
  // A harness may have lowered the file-size limit: lift it, so the report
  // and the input that broke the invariant can be written.
  rlimit limit;
  if (getrlimit(RLIMIT_FSIZE, &limit) == 0) {
    limit.rlim_cur = limit.rlim_max;
    setrlimit(RLIMIT_FSIZE, &limit);
  }
  std::fprintf(stderr, "invariant broken: %s\n", what);
  std::abort();
}

}  // namespace fuzz
