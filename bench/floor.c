// SPDX-FileCopyrightText: 2026 The linkwalk developers
// SPDX-License-Identifier: MIT
/* The least a run of linkwalk could cost: a program that writes linkwalk's nine lines in one
   write(2) and returns. The bench measures a whole run of linkwalk against it. */
#include <unistd.h>

static const char text[] =
    "Program beginning.\n"
    "Example links are being created. Data will be 10 20 30 and 40.\n"
    "The list is printing out.\n"
    "         10         20         30         40\n"
    "A node containing 15 is being inserted between 10 and 20, and a 25 is being inserted between "
    "20 and 30.\n"
    "\n"
    "The list is printing out.\n"
    "         10         15         20         25         30         40\n"
    "The program is terminating normally.\n";

int main(void) {
    return write(STDOUT_FILENO, text, sizeof text - 1) == (ssize_t)(sizeof text - 1) ? 0 : 1;
}
