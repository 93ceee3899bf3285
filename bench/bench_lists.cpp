// Lists for measuring print_list, and the count of allocations that shows writing one allocates
// nothing.
#include "bench_lists.hpp"

#include <cstdint>
#include <cstdlib>
#include <limits>
#include <map>
#include <memory>
#include <new>
#include <vector>

namespace {

std::size_t allocations = 0;

// The i-th value of a benchmark list: widths cycle through 1 to 10 digits, signs alternate, and
// now and then come the two extremes.
std::int32_t value_at(std::size_t i, std::uint64_t& random) {
    if (i % 1000 == 1) {
        return std::numeric_limits<std::int32_t>::min();
    }
    if (i % 1000 == 2) {
        return std::numeric_limits<std::int32_t>::max();
    }
    random = random * 6364136223846793005U + 1442695040888963407U;
    std::uint64_t limit = 10;
    for (std::size_t digits = i % 10; digits > 0; --digits) {
        limit *= 10;
    }
    // The top 31 bits of the generator are below 2^31, so the value fits either sign.
    const auto magnitude = static_cast<std::int32_t>((random >> 33U) % limit);
    return i % 2 == 0 ? magnitude : -magnitude;
}

}  // namespace

void* operator new(std::size_t size) {
    ++allocations;
    if (void* const memory = std::malloc(size)) {
        return memory;
    }
    throw std::bad_alloc();
}

void operator delete(void* memory) noexcept {
    std::free(memory);
}

void operator delete(void* memory, std::size_t /*size*/) noexcept {
    std::free(memory);
}

std::size_t allocations_so_far() {
    return allocations;
}

const Node* test_list(std::size_t length) {
    static std::map<std::size_t, std::vector<std::unique_ptr<Node>>> lists;
    auto& nodes = lists[length];
    if (nodes.empty()) {
        // Room for every link first, so that the nodes lie in the order they are made, as they
        // do when a program builds a list, and not among freed blocks of the growing vector.
        nodes.reserve(length);
        std::uint64_t random = 12345;
        for (std::size_t i = 0; i < length; ++i) {
            nodes.emplace_back(make_node(value_at(i, random)));
            if (i > 0) {
                nodes[i - 1]->next = nodes[i].get();
            }
        }
    }
    return nodes.empty() ? nullptr : nodes.front().get();
}

void printf_loop(const Node* head, std::FILE* out) {
    for (const Node* node = head; node != nullptr; node = node->next) {
        std::fprintf(out, "%11d", node->value);
    }
}

std::FILE* null_stream() {
    static char buffer[BUFSIZ];
    static std::FILE* const stream = [] {
        std::FILE* const opened = std::fopen("/dev/null", "w");
        if (opened == nullptr || std::setvbuf(opened, buffer, _IOFBF, sizeof buffer) != 0) {
            std::perror("/dev/null");
            std::exit(EXIT_FAILURE);
        }
        return opened;
    }();
    return stream;
}
