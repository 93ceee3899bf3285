// Lists for measuring print_list: built alike by every benchmark, written to /dev/null, and every
// allocation through operator new counted.
#ifndef LINKWALK_BENCH_LISTS_HPP
#define LINKWALK_BENCH_LISTS_HPP

#include "node_list.hpp"

#include <cstddef>
#include <cstdio>

// How many times operator new has been called in this program so far.
std::size_t allocations_so_far();

// The head of a list of the given length, built on first use and kept for the whole program. Its
// values cycle through 1 to 10 digits, alternate in sign, and now and then are the two extremes.
const Node* test_list(std::size_t length);

// Writes each value of the list as printf("%11d") would, one fprintf call per field: what
// print_list is measured against.
void printf_loop(const Node* head, std::FILE* out);

// /dev/null as a stream with a buffer of its own, so that the stream itself never allocates.
std::FILE* null_stream();

#endif
