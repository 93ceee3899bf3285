// Writes one list once, by print_list or by a printf("%11d") loop, inside a function of its own,
// so that callgrind can count the instructions of that one call alone (run_bench.sh shows how).
// Prints how many allocations the counted call made.
#include "bench_lists.hpp"

#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

// The calls that are counted, kept out of line so that callgrind sees them entered and left.
[[gnu::noinline]] void measured_print_list(const Node* head, std::FILE* out) {
    print_list(head, out);
}

[[gnu::noinline]] void measured_printf_loop(const Node* head, std::FILE* out) {
    printf_loop(head, out);
}

}  // namespace

int main(int argc, char** argv) {
    using Write = void (*)(const Node*, std::FILE*);
    const Write write = argc != 3                                ? nullptr
                        : std::strcmp(argv[1], "print_list") == 0 ? measured_print_list
                        : std::strcmp(argv[1], "printf_loop") == 0 ? measured_printf_loop
                                                                   : nullptr;
    char* end = nullptr;
    const unsigned long length = argc == 3 ? std::strtoul(argv[2], &end, 10) : 0;
    if (write == nullptr || end == argv[2] || *end != '\0' || length == 0) {
        std::fprintf(stderr, "usage: print_list_instructions print_list|printf_loop NODES\n");
        return 2;
    }
    const Node* const head = test_list(length);
    std::FILE* const out = null_stream();
    // A first, uncounted pass over a short list, by the same code as the counted one: whatever
    // the first write through a stream sets up is then done before counting starts.
    const Node* const warm_up = test_list(100);
    print_list(warm_up, out);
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
