// SPDX-FileCopyrightText: 2026 the greet developers
// SPDX-License-Identifier: MIT
// What the C library's own start-up and exit cost, linked exactly as greet
// (empty_main) or as greet_dynamic (empty_main_dynamic).
int main() { return 0; }
