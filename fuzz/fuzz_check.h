// Invariant checks for the fuzz targets: a broken invariant is reported like a
// crash, with the reason, under libFuzzer and in the corpus replay alike.
#pragma once

#include <cstdio>
#include <cstdlib>

#define FUZZ_CHECK(condition, what)                                                        \
  do {                                                                                     \
    if (!(condition)) {                                                                    \
      std::fprintf(stderr, "%s:%d: invariant broken: %s (%s)\n", __FILE__, __LINE__, what, \
                   #condition);                                                            \
      std::abort();                                                                        \
    }                                                                                      \
  } while (false)

// For a target's own checking loops: no coverage feedback from them, which
// only slows the fuzzer down and guides it nowhere.
#if defined(__clang__) && defined(__has_attribute)
#if __has_attribute(no_sanitize_coverage)
#define FUZZ_NO_COVERAGE __attribute__((no_sanitize_coverage))
#endif
#endif
#ifndef FUZZ_NO_COVERAGE
#define FUZZ_NO_COVERAGE
#endif
