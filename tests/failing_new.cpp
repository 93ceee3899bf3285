// A stand-in for the allocation function, linked only into a test build of linkwalk: from the
// N-th allocation on, where N is the number in LINKWALK_FAIL_ALLOCATION, the heap is exhausted.
#include <cstddef>
#include <cstdlib>
#include <new>

namespace {

long first_failing_allocation() {
    const char* const setting = std::getenv("LINKWALK_FAIL_ALLOCATION");
    return setting == nullptr ? 0 : std::strtol(setting, nullptr, 10);
}

long allocations = 0;

}  // namespace

void* operator new(std::size_t size) {
    static const long failing = first_failing_allocation();
    ++allocations;
    // As the library's own allocation function does on failure: call the new-handler, which may
    // make room or end the program, and try again; with no handler, throw.
    for (;;) {
        if (failing == 0 || allocations < failing) {
            if (void* const memory = std::malloc(size)) {
                return memory;
            }
        }
        const std::new_handler handler = std::get_new_handler();
        if (handler == nullptr) {
            throw std::bad_alloc();
        }
        handler();
    }
}
