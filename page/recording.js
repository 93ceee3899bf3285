// SPDX-FileCopyrightText: 2026 The linkwalk developers
// SPDX-License-Identifier: MIT
// Placeholder until the recording's format module lands: passes a recording through.
export const FORMAT = 1;
export const checkRecording = (value) => value;
