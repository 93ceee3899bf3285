;; SPDX-FileCopyrightText: 2026 The linkwalk developers
;; SPDX-License-Identifier: MIT
;; A small run in the form of a recording copy, for recorder.test.mjs: it calls the page's hooks
;; as record.mjs's copy of a program does, with the accesses linkwalk itself never makes. Its
;; sites, functions and statics are the test's: make_node (0), main (1) and print_list (2), and
;; the static head at 0x200. Each access's number is its site's; 99 has none, as code that is not
;; the project's has none. Node A is at 0x100; main's frame at 0xf00 holds link (at 0) and inner
;; (at 4, in scope in two ranges of main's code).
(module
  (import "wasi_snapshot_preview1" "args_sizes_get" (func $args (param i32 i32) (result i32)))
  (import "wasi_snapshot_preview1" "environ_sizes_get"
    (func $environ (param i32 i32) (result i32)))
  (import "wasi_snapshot_preview1" "fd_write" (func $write (param i32 i32 i32 i32) (result i32)))
  (import "env" "enter" (func $enter (param i32 i32) (result i32)))
  (import "env" "frame" (func $frame (param i32 i32) (result i32)))
  (import "env" "at" (func $at (param i32)))
  (import "env" "store_ptr" (func $store_ptr (param i32 i32 i32 i32) (result i32)))
  (import "env" "store_val_i32" (func $store_i32 (param i32 i32) (result i32)))
  (import "env" "store_val_i64" (func $store_i64 (param i32 i64) (result i64)))
  (import "env" "store_val_f32" (func $store_f32 (param i32 f32) (result f32)))
  (import "env" "store_val_f64" (func $store_f64 (param i32 f64) (result f64)))
  (import "env" "load_ptr" (func $load_ptr (param i32 i32 i32 i32) (result i32)))
  (import "env" "load_val_i32" (func $load_i32 (param i32 i32) (result i32)))
  (import "env" "load_val_i64" (func $load_i64 (param i32 i64) (result i64)))
  (import "env" "load_val_f32" (func $load_f32 (param i32 f32) (result f32)))
  (import "env" "load_val_f64" (func $load_f64 (param i32 f64) (result f64)))
  (memory (export "memory") 1)
  ;; A report's text, and the one buffer that writes it: its address and length.
  (data (i32.const 0x300) "a report\n")
  (data (i32.const 0x310) "\00\03\00\00\09\00\00\00")
  (data (i32.const 0xe0c) "\00\01\00\00")
  (func (export "_start")
    ;; The C library's start: the arguments' and the environment's sizes, at 0x400 to 0x40c, and
    ;; a report on standard error before anything else.
    (drop (call $args (i32.const 0x400) (i32.const 0x404)))
    (drop (call $environ (i32.const 0x408) (i32.const 0x40c)))
    (drop (call $write (i32.const 2) (i32.const 0x310) (i32.const 1) (i32.const 0x318)))
    ;; Before main, code without a site sets the static head.
    (i32.store (call $store_ptr (i32.const 99) (i32.const 4) (i32.const 0) (i32.const 0x200))
      (call $store_i32 (i32.const 99) (i32.const 0x100)))
    ;; main starts: its frame is the 16 bytes below the stack's top.
    (drop (call $enter (i32.const 1) (i32.const 0x1000)))
    (drop (call $frame (i32.const 1) (i32.const 0xf00)))
    ;; make_node makes A: its value, then one byte of it, then value and next at once.
    (i32.store (call $store_ptr (i32.const 1) (i32.const 4) (i32.const 0) (i32.const 0x100))
      (call $store_i32 (i32.const 1) (i32.const 0x01020304)))
    (i32.store8 offset=1
      (call $store_ptr (i32.const 2) (i32.const 1) (i32.const 1) (i32.const 0x100))
      (call $store_i32 (i32.const 2) (i32.const 0xff)))
    (i64.store (call $store_ptr (i32.const 3) (i32.const 8) (i32.const 0) (i32.const 0x100))
      (call $store_i64 (i32.const 3) (i64.const 0x00000110fffffffb)))
    ;; Floats stored over its fields: a single (1.5) over value, a double (-2) over both.
    (f32.store (call $store_ptr (i32.const 4) (i32.const 4) (i32.const 0) (i32.const 0x100))
      (call $store_f32 (i32.const 4) (f32.const 1.5)))
    (f64.store (call $store_ptr (i32.const 5) (i32.const 8) (i32.const 0) (i32.const 0x100))
      (call $store_f64 (i32.const 5) (f64.const -2)))
    ;; main stores link at five places of its code: inner is in scope at the first and fourth.
    (i32.store (call $store_ptr (i32.const 6) (i32.const 4) (i32.const 0) (i32.const 0xf00))
      (call $store_i32 (i32.const 6) (i32.const 0x100)))
    (i32.store (call $store_ptr (i32.const 7) (i32.const 4) (i32.const 0) (i32.const 0xf00))
      (call $store_i32 (i32.const 7) (i32.const 0x100)))
    (i32.store (call $store_ptr (i32.const 8) (i32.const 4) (i32.const 0) (i32.const 0xf00))
      (call $store_i32 (i32.const 8) (i32.const 0x100)))
    (i32.store (call $store_ptr (i32.const 9) (i32.const 4) (i32.const 0) (i32.const 0xf00))
      (call $store_i32 (i32.const 9) (i32.const 0x100)))
    (i32.store (call $store_ptr (i32.const 10) (i32.const 4) (i32.const 0) (i32.const 0xf00))
      (call $store_i32 (i32.const 10) (i32.const 0x100)))
    ;; main reads A's value, and calls print_list, which reads one byte of it, then all of it
    ;; through a pointer 4 bytes before it, and code without a site reads it too: of these, only
    ;; the print's whole read is a field.
    (drop (call $load_i32 (i32.const 11)
      (i32.load (call $load_ptr (i32.const 11) (i32.const 4) (i32.const 0) (i32.const 0x100)))))
    (call $at (i32.const 12))
    (drop (call $load_i32 (i32.const 13)
      (i32.load8_u (call $load_ptr (i32.const 13) (i32.const 1) (i32.const 0) (i32.const 0x100)))))
    (drop (call $load_i32 (i32.const 14)
      (i32.load offset=4
        (call $load_ptr (i32.const 14) (i32.const 4) (i32.const 4) (i32.const 0xfc)))))
    (drop (call $load_i32 (i32.const 99)
      (i32.load (call $load_ptr (i32.const 99) (i32.const 4) (i32.const 0) (i32.const 0x100)))))
    ;; Back in main: A's fields read as a double, an i64 and a single, each changed and stored
    ;; back, so that what each load gave shows.
    (f64.store (call $store_ptr (i32.const 15) (i32.const 8) (i32.const 0) (i32.const 0x100))
      (call $store_f64 (i32.const 15)
        (f64.add (f64.const 1) (call $load_f64 (i32.const 16)
          (f64.load
            (call $load_ptr (i32.const 16) (i32.const 8) (i32.const 0) (i32.const 0x100)))))))
    (i64.store (call $store_ptr (i32.const 17) (i32.const 8) (i32.const 0) (i32.const 0x100))
      (call $store_i64 (i32.const 17)
        (i64.add (i64.const 1) (call $load_i64 (i32.const 18)
          (i64.load
            (call $load_ptr (i32.const 18) (i32.const 8) (i32.const 0) (i32.const 0x100)))))))
    (f32.store (call $store_ptr (i32.const 19) (i32.const 4) (i32.const 0) (i32.const 0x100))
      (call $store_f32 (i32.const 19)
        (f32.add (f32.const 1.5) (call $load_f32 (i32.const 20)
          (f32.load
            (call $load_ptr (i32.const 20) (i32.const 4) (i32.const 0) (i32.const 0x100)))))))
    ;; Code without a site stores into A: still a step, at the last site known.
    (i32.store (call $store_ptr (i32.const 99) (i32.const 4) (i32.const 0) (i32.const 0x100))
      (call $store_i32 (i32.const 99) (i32.const 7)))
    ;; main stores in link the number of its arguments, their size and the size of its
    ;; environment, as the C library's start found them.
    (i32.store (call $store_ptr (i32.const 21) (i32.const 4) (i32.const 0) (i32.const 0xf00))
      (call $store_i32 (i32.const 21) (i32.load (i32.const 0x400))))
    (i32.store (call $store_ptr (i32.const 22) (i32.const 4) (i32.const 0) (i32.const 0xf00))
      (call $store_i32 (i32.const 22) (i32.load (i32.const 0x404))))
    (i32.store (call $store_ptr (i32.const 23) (i32.const 4) (i32.const 0) (i32.const 0xf00))
      (call $store_i32 (i32.const 23) (i32.load (i32.const 0x40c))))
    ;; main has returned, and code that is not the project's calls print_list, whose frame at
    ;; 0xe00 holds its parameter head and its walk, both A, and other, empty; the word at 0xe0c,
    ;; where stale is, holds A, but no store has set it. Then print_list reads A.
    (drop (call $enter (i32.const 2) (i32.const 0x1000)))
    (drop (call $frame (i32.const 2) (i32.const 0xe00)))
    (i32.store (call $store_ptr (i32.const 25) (i32.const 4) (i32.const 0) (i32.const 0xe00))
      (call $store_i32 (i32.const 25) (i32.const 0x100)))
    (i32.store (call $store_ptr (i32.const 26) (i32.const 4) (i32.const 0) (i32.const 0xe04))
      (call $store_i32 (i32.const 26) (i32.const 0x100)))
    (i32.store (call $store_ptr (i32.const 27) (i32.const 4) (i32.const 0) (i32.const 0xe08))
      (call $store_i32 (i32.const 27) (i32.const 0)))
    (drop (call $load_i32 (i32.const 24)
      (i32.load (call $load_ptr (i32.const 24) (i32.const 4) (i32.const 0) (i32.const 0x100)))))))
