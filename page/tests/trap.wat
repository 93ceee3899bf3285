;; SPDX-FileCopyrightText: 2026 The linkwalk developers
;; SPDX-License-Identifier: MIT
;; A module that traps as it starts, which the browser tests put in the page in place of
;; linkwalk's: the run section must say that the module stopped without an exit status.
(module
  (memory (export "memory") 1)
  (func (export "_start") unreachable))
