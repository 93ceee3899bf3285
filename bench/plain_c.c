// SPDX-FileCopyrightText: 2026 The linkwalk developers
// SPDX-License-Identifier: MIT
/* linkwalk's run as it is written in plain C: malloc for the nodes, puts for the lines,
   printf("%11d") for the fields, and standard output checked at the close. The bench measures a
   whole run of linkwalk against it. */
#include <errno.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

struct node {
    int value;
    struct node* next;
};

static struct node* make_node(int value) {
    struct node* node = malloc(sizeof *node);
    if (node == NULL) {
        fflush(stdout);
        fputs("\nraised STORAGE_ERROR : heap exhausted\n", stderr);
        exit(EXIT_FAILURE);
    }
    node->value = value;
    node->next = NULL;
    return node;
}

static void insert_after(struct node* at, struct node* node) {
    node->next = at->next;
    at->next = node;
}

static void print_list(const struct node* node) {
    for (; node != NULL; node = node->next)
        printf("%11d", node->value);
    puts("");
}

int main(void) {
    struct node* head;

    puts("Program beginning.");
    puts("Example links are being created. Data will be 10 20 30 and 40.");
    head = make_node(10);
    head->next = make_node(20);
    head->next->next = make_node(30);
    head->next->next->next = make_node(40);
    puts("The list is printing out.");
    print_list(head);
    puts(
        "A node containing 15 is being inserted between 10 and 20, "
        "and a 25 is being inserted between 20 and 30.");
    insert_after(head, make_node(15));
    insert_after(head->next->next, make_node(25));
    puts("");
    puts("The list is printing out.");
    print_list(head);
    puts("The program is terminating normally.");
    if (ferror(stdout) || fclose(stdout) != 0) {
        fprintf(stderr, "\nraised WRITE_ERROR : standard output: %s\n", strerror(errno));
        return EXIT_FAILURE;
    }
    return EXIT_SUCCESS;
}
