;; SPDX-FileCopyrightText: 2026 The linkwalk developers
;; SPDX-License-Identifier: MIT
;; A module that cannot be linked, which the browser tests put in the page in place of
;; linkwalk's: it imports a WASI function that the page's WASI layer does not have.
(module
  (import "wasi_snapshot_preview1" "missing" (func)))
