// SPDX-FileCopyrightText: 2026 The linkwalk developers
// SPDX-License-Identifier: MIT
// The list operations: making a node, linking it in, and writing a list as number fields.
#include "node_list.hpp"

#include <algorithm>
#include <array>
#include <cstddef>
#include <string_view>

// Marks an automatic variable that is written before it is read, so that a build that zeroes every
// automatic variable leaves it be; GCC from 12 and Clang know the attribute, other compilers do
// without it.
#ifdef __has_attribute
#if __has_attribute(uninitialized)
#define LINKWALK_UNINITIALIZED __attribute__((uninitialized))
#endif
#endif
#ifndef LINKWALK_UNINITIALIZED
#define LINKWALK_UNINITIALIZED
#endif

namespace {

// Wide enough for every 32-bit value: the most negative one takes all 11 columns.
constexpr std::size_t field_width = 11;

// The 100 two-digit pairs, "00" to "99" in order: the pair for n starts at 2 * n. With it a field
// takes its digits two per step, one division by 100 and one two-byte copy for each pair, where
// one digit per step takes a division by 10 for each digit. It costs fewer instructions than one
// digit at a time and than std::to_chars, which also counts the digits before it writes them:
// docs/performance.md has the figures, measured by bench/ (callgrind).
constexpr std::string_view digit_pairs =
    "00010203040506070809"
    "10111213141516171819"
    "20212223242526272829"
    "30313233343536373839"
    "40414243444546474849"
    "50515253545556575859"
    "60616263646566676869"
    "70717273747576777879"
    "80818283848586878889"
    "90919293949596979899";

// Writes the two digits of number, which is below 100, at destination. A copy of two bytes, which
// the compiler makes one move: memcpy would be checked at every pair where fortification reaches
// level 3, as it cannot know the room left at destination (docs/performance.md has what that
// cost), and the table's operator[] where the library checks bounds.
void write_pair(std::uint32_t number, char* destination) {
    std::copy_n(digit_pairs.data() + 2 * std::size_t{number}, 2, destination);
}

// Writes value into field as a number field: its decimal digits at the right, spaces on the left.
// The digits are written from the right straight into the field, two per step, so no library
// call is needed: the spaces, a fixed 11 of them, are filled first and in line.
void format_field(std::int32_t value, char* field) {
    std::fill_n(field, field_width, ' ');
    // The magnitude as unsigned, where even the most negative value has one.
    auto magnitude = static_cast<std::uint32_t>(value);
    if (value < 0) {
        magnitude = 0U - magnitude;
    }
    char* digit = field + field_width;
    while (magnitude >= 100) {
        digit -= 2;
        write_pair(magnitude % 100, digit);
        magnitude /= 100;
    }
    // The last one or two digits, and the column before them, are written the same way whatever
    // they hold: on random values a test of each, wrong every other time, cost more than all of
    // the pairs. A lone digit's pair begins with a zero, which the next column then covers.
    digit -= 2;
    write_pair(magnitude, digit);
    if (magnitude < 10) {
        ++digit;
    }
    // Even the most negative value leaves that column inside the field: it has only 10 digits.
    digit[-1] = value < 0 ? '-' : ' ';
}

}  // namespace

Node* make_node(std::int32_t value) {
    return new Node{value};
}

void insert_after(Node& at, Node& node) {
    node.next = at.next;
    at.next = &node;
}

bool print_list(const Node* head, std::FILE* out) {
    // Fields are gathered in a local buffer and handed to the stream a buffer at a time, which
    // costs far less than formatting each one through printf. Each byte of it is written before
    // it is handed on, so it is not zeroed first, not even where the build zeroes every automatic
    // variable (-ftrivial-auto-var-init=zero), which would cost each call 704 bytes of stores.
    // NOLINTNEXTLINE(*-member-init): see above
    LINKWALK_UNINITIALIZED std::array<char, 64 * field_width> buffer;
    std::size_t used = 0;
    for (const Node* node = head; node != nullptr; node = node->next) {
        if (used == buffer.size()) {
            // Once a write has failed, nothing more is handed on.
            if (std::fwrite(buffer.data(), 1, used, out) != used) {
                return false;
            }
            used = 0;
        }
        format_field(node->value, buffer.data() + used);
        used += field_width;
    }
    return std::fwrite(buffer.data(), 1, used, out) == used;
}
