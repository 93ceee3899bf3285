// SPDX-FileCopyrightText: 2026 The linkwalk developers
// SPDX-License-Identifier: MIT
// Linked into every program of the coverage build, so that gcov's counters are written by every
// run, and without changing what the run does on its own descriptors or heap.
//
// A run that fails ends with _Exit, which writes no counters: linked with -Wl,--wrap=_Exit, it
// comes here first. A run that succeeds writes them at exit, here too, ahead of gcov's own writer.
// Either way the run is over: what is written then is the counters' business alone.
// - A descriptor the run found or left closed, standard output above all, which the program closes
//   itself, would be given to the first counter file opened. They are taken by /dev/null first,
//   so that nothing is written to the descriptors the tests watch.
// - gcov asks malloc for memory while it writes, which the test build whose malloc fails on request
//   lets through (see linkwalk_writing_coverage). A run under a data limit that leaves no heap
//   cannot write them, and the coverage build does not run that case.
#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>

extern "C" {
void __gcov_dump();
[[noreturn]] void __real__Exit(int status);
[[noreturn]] void __wrap__Exit(int status);
void linkwalk_write_coverage();
// True once gcov's counters are being written.
bool linkwalk_writing_coverage = false;  // NOLINT(*-avoid-non-const-global-variables)
}

// By this name the system-call test tells the calls that write the counters from the program's.
extern "C" void linkwalk_write_coverage() {
    for (int descriptor = STDIN_FILENO; descriptor <= STDERR_FILENO; ++descriptor) {
        // open gives the lowest free descriptor: this one, as those below it are open.
        if (fcntl(descriptor, F_GETFD) == -1) {
            open("/dev/null", O_RDWR);  // NOLINT(*-vararg)
        }
    }
    linkwalk_writing_coverage = true;
    __gcov_dump();
}

namespace {

// Registered during static initialisation, so it runs at exit before gcov's own writer, which then
// finds the counters written.
struct Start {
    Start() { std::atexit(linkwalk_write_coverage); }
} const start;

}  // namespace

extern "C" void __wrap__Exit(int status) {
    linkwalk_write_coverage();
    __real__Exit(status);
}
