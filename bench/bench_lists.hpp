// SPDX-FileCopyrightText: 2026 The linkwalk developers
// SPDX-License-Identifier: MIT
// Lists for measuring print_list: built alike by every benchmark, written to /dev/null, and every
// allocation through operator new counted; and the loops that print_list is measured against.
#ifndef LINKWALK_BENCH_LISTS_HPP
#define LINKWALK_BENCH_LISTS_HPP

#include "node_list.hpp"

#include <cstddef>
#include <cstdio>

// How many times operator new has been called in this program so far.
std::size_t allocations_so_far();

// The values a benchmark list holds.
enum class Values {
    mixed,      // every width from 1 to 10 digits in turn, alternate signs, now and then an extreme
    random,     // uniformly random over all 32-bit values: mostly 10 digits, half negative
    two_digit,  // 10 to 99, as in linkwalk's own run
};

// The name of a kind of values, as the measuring programs take and print it.
const char* name_of(Values values);

// The head of a list of the given values and length, built on first use and kept for the whole
// program.
const Node* test_list(Values values, std::size_t length);

// Writes each value of the list as printf("%11d") would, one fprintf call per field.
void printf_loop(const Node* head, std::FILE* out);

// Writes each value of the list as printf("%11d") would, by std::to_chars into an 11-column field
// with the same buffering as print_list: what a C++17 programmer would write instead of it.
void to_chars_loop(const Node* head, std::FILE* out);

// /dev/null as a stream with a buffer of its own, so that the stream itself never allocates, and
// large, so that its system calls take little of the time measured.
std::FILE* null_stream();

#endif
