// SPDX-FileCopyrightText: 2026 The linkwalk developers
// SPDX-License-Identifier: MIT
// Fault injection, no part of the program: linked with -Wl,--wrap=malloc into the builds of
// linkwalk whose heap runs out on request (the end-to-end tests' and the page's recorded ones), so
// that every malloc the program's own code asks for comes here: from the N-th on, where N is the
// number in LINKWALK_FAIL_ALLOCATION, the heap is exhausted. The C library's own allocations, such
// as the buffer of standard output, are not counted.
//
// Counting starts with the program's own start, its static initialisation. Code linked in before
// it may call malloc earlier: MinGW's start-up code copies the arguments with it before main. The
// setting is read just before counting starts, as reading the environment may allocate too:
// wasi-libc makes its copy of the environment on the first getenv.
#include <cstddef>
#include <cstdlib>

extern "C" void* __real_malloc(std::size_t size);
extern "C" void* __wrap_malloc(std::size_t size);

#ifdef LINKWALK_COVERAGE
// The coverage build's own requests, as it writes gcov's counters, are never failed or counted.
extern "C" bool linkwalk_writing_coverage;
#else
constexpr bool linkwalk_writing_coverage = false;
#endif

namespace {

bool started = false;
long allocations = 0;
long first_failing = 0;  // 0 when no allocation is to fail

// Made during static initialisation, after the start-up code and before main.
struct Start {
    Start() {
        const char* const setting = std::getenv("LINKWALK_FAIL_ALLOCATION");
        first_failing = setting == nullptr ? 0 : std::strtol(setting, nullptr, 10);
        started = true;
    }
} const start;

}  // namespace

extern "C" void* __wrap_malloc(std::size_t size) {
    if (!started || linkwalk_writing_coverage) {
        return __real_malloc(size);
    }
    ++allocations;
    return first_failing > 0 && allocations >= first_failing ? nullptr : __real_malloc(size);
}
