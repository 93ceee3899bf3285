// SPDX-FileCopyrightText: 2026 The linkwalk developers
// SPDX-License-Identifier: MIT
// Writes one list once, by print_list, a std::to_chars loop or a printf("%11d") loop, inside a
// function of its own, so that callgrind can count the instructions of that one call alone
// (run_bench.sh shows how). Prints how many allocations the counted call made.
#include "bench_lists.hpp"

#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <initializer_list>

namespace {

// The calls that are counted, kept out of line so that callgrind sees them entered and left.
[[gnu::noinline]] void measured_print_list(const Node* head, std::FILE* out) {
    if (!print_list(head, out)) {
        std::perror("/dev/null");
    }
}

[[gnu::noinline]] void measured_to_chars_loop(const Node* head, std::FILE* out) {
    to_chars_loop(head, out);
}

[[gnu::noinline]] void measured_printf_loop(const Node* head, std::FILE* out) {
    printf_loop(head, out);
}

using Write = void (*)(const Node*, std::FILE*);

Write writer_named(const char* name) {
    return std::strcmp(name, "print_list") == 0      ? measured_print_list
           : std::strcmp(name, "to_chars_loop") == 0 ? measured_to_chars_loop
           : std::strcmp(name, "printf_loop") == 0   ? measured_printf_loop
                                                     : nullptr;
}

// The kind of values named, or false when the name is none of them.
bool values_named(const char* name, Values& values) {
    for (const Values each : {Values::mixed, Values::random, Values::two_digit}) {
        if (std::strcmp(name, name_of(each)) == 0) {
            values = each;
            return true;
        }
    }
    return false;
}

}  // namespace

int main(int argc, char** argv) {
    const Write write = argc == 4 ? writer_named(argv[1]) : nullptr;
    Values values = Values::mixed;
    char* end = nullptr;
    const unsigned long length = argc == 4 ? std::strtoul(argv[3], &end, 10) : 0;
    if (write == nullptr || !values_named(argv[2], values) || end == argv[3] || *end != '\0' ||
        length == 0) {
        std::fprintf(stderr,
                     "usage: print_list_instructions print_list|to_chars_loop|printf_loop "
                     "mixed|random|two_digit NODES\n");
        return 2;
    }
    const Node* const head = test_list(values, length);
    std::FILE* const out = null_stream();
    // A first, uncounted pass over a short list, by each way of writing: whatever the first write
    // through a stream sets up is then done before counting starts.
    const Node* const warm_up = test_list(values, 100);
    if (!print_list(warm_up, out)) {
        std::perror("/dev/null");
        return 1;
    }
    to_chars_loop(warm_up, out);
    printf_loop(warm_up, out);

    const std::size_t before = allocations_so_far();
    write(head, out);
    const std::size_t allocated = allocations_so_far() - before;
    if (std::fflush(out) != 0) {
        std::perror("/dev/null");
        return 1;
    }
    std::printf("allocations %zu\n", allocated);
    return 0;
}
