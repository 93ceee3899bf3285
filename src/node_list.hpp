// SPDX-FileCopyrightText: 2026 The linkwalk developers
// SPDX-License-Identifier: MIT
// The singly linked list of integers that linkwalk builds, changes and prints.
#ifndef LINKWALK_NODE_LIST_HPP
#define LINKWALK_NODE_LIST_HPP

#include <cstdint>
#include <cstdio>

// One list element. A list is known by a link to its first node, the head, and ends at the node
// whose next is empty. value has no default: a node is only ever made with its value.
struct Node {  // NOLINT(cppcoreguidelines-pro-type-member-init): value, as said above
    std::int32_t value;
    Node* next = nullptr;
};

// Returns a new node, made with new, that carries value and has an empty next. The node belongs
// to the caller. When the heap cannot supply it, the program's allocation function decides what
// happens: the library's own throws std::bad_alloc.
[[nodiscard]] Node* make_node(std::int32_t value);

// Links node in directly behind at: whatever followed at now follows node. node must not be in
// any list yet.
void insert_after(Node& at, Node& node);

// Writes each value from head to the end of the list as a number field: decimal, right-aligned
// in 11 columns, as printf("%11d") writes it. Nothing stands between fields and no line end
// follows them; an empty head writes nothing. Returns false when out did not take every field,
// because a write failed (as ferror(out) shows too); it then stops at that write.
[[nodiscard]] bool print_list(const Node* head, std::FILE* out = stdout);

#endif
