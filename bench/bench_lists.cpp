// SPDX-FileCopyrightText: 2026 The linkwalk developers
// SPDX-License-Identifier: MIT
// Lists for measuring print_list, the loops it is measured against, and the count of allocations
// that shows writing a list allocates nothing.
#include "bench_lists.hpp"

#include <algorithm>
#include <array>
#include <charconv>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <map>
#include <memory>
#include <new>
#include <utility>
#include <vector>

namespace {

std::size_t allocations = 0;

// The i-th value of a mixed list: widths cycle through 1 to 10 digits, signs alternate, and now
// and then come the two extremes.
std::int32_t mixed_value_at(std::size_t i, std::uint64_t& random) {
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

// The i-th value of a list of the given kind, from a generator whose state is random.
std::int32_t value_at(Values values, std::size_t i, std::uint64_t& random) {
    if (values == Values::mixed) {
        return mixed_value_at(i, random);
    }
    random = random * 6364136223846793005U + 1442695040888963407U;
    // The generator's top 32 bits, its best: as they are, or as a number from 10 to 99.
    const auto bits = static_cast<std::uint32_t>(random >> 32U);
    return values == Values::random ? static_cast<std::int32_t>(bits)
                                    : static_cast<std::int32_t>(10 + bits % 90);
}

constexpr std::size_t field_width = 11;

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

const char* name_of(Values values) {
    switch (values) {
    case Values::mixed:
        return "mixed";
    case Values::random:
        return "random";
    case Values::two_digit:
        return "two_digit";
    }
    return "?";
}

const Node* test_list(Values values, std::size_t length) {
    static std::map<std::pair<Values, std::size_t>, std::vector<std::unique_ptr<Node>>> lists;
    auto& nodes = lists[{values, length}];
    if (nodes.empty()) {
        // Room for every link first, so that the nodes lie in the order they are made, as they
        // do when a program builds a list, and not among freed blocks of the growing vector.
        nodes.reserve(length);
        std::uint64_t random = 12345;
        for (std::size_t i = 0; i < length; ++i) {
            nodes.emplace_back(make_node(value_at(values, i, random)));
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

void to_chars_loop(const Node* head, std::FILE* out) {
    std::array<char, 64 * field_width> buffer;  // NOLINT(*-member-init): written before it is read
    std::size_t used = 0;
    for (const Node* node = head; node != nullptr; node = node->next) {
        if (used == buffer.size()) {
            std::fwrite(buffer.data(), 1, used, out);
            used = 0;
        }
        // to_chars writes from the left, so the digits go to the field's right end after it.
        std::array<char, field_width> digits;  // NOLINT(*-member-init): as above
        char* const end = std::to_chars(digits.begin(), digits.end(), node->value).ptr;
        char* const field = buffer.data() + used;
        std::fill_n(field, field_width, ' ');
        std::copy(digits.begin(), end, field + field_width - (end - digits.begin()));
        used += field_width;
    }
    std::fwrite(buffer.data(), 1, used, out);
}

std::FILE* null_stream() {
    // 1 MiB: a buffer of BUFSIZ, 8 KiB, is handed to the system every 745 fields, and there each
    // write(2) cost as much as formatting the fields (about 1.9 ns a field on the machine of
    // docs/performance.md), a cost callgrind does not count and the same for every way of
    // writing, which hid in CPU time the differences the counts show.
    static char buffer[1 << 20];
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
