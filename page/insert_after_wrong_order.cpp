// SPDX-FileCopyrightText: 2026 The linkwalk developers
// SPDX-License-Identifier: MIT
// The list operations with insert_after's two stores the other way round, for the page's
// step-through only: it runs this variant to show what that order does to the list. Everything
// but insert_after is src/node_list.cpp itself, whose own insert_after takes another name here.
#define insert_after insert_after_in_order
#include "node_list.cpp"
#undef insert_after

void insert_after(Node& at, Node& node);

// at's next is overwritten first, so node's next then copies node itself: node points at itself,
// and whatever followed at is lost.
void insert_after(Node& at, Node& node) {
    at.next = &node;
    node.next = at.next;
}
