#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 The linkwalk developers
# SPDX-License-Identifier: MIT
# Checks that a built program carries the hardening it was built for: in the program itself each
# property that a program can show, and in the build's compile commands what it cannot.
#   ELF: position-independent; its relocations read-only after start-up and its imports bound then
#   (full RELRO); a stack that no code runs from; no loading by dlopen; stack protection; no
#   formatted print left unfortified (in a static executable, which holds the C library, these
#   two are read in the program's own calls); a static executable is position-independent
#   (static-pie) where the C library has the start file for it, and otherwise binds nothing; on
#   x86, indirect branch tracking (endbr) at the entry of the program's own functions; on
#   AArch64, signed return addresses and branch target landing pads; and the CPU's control-flow
#   properties in the GNU property note, where the C library's start
#   files carry them (a program has them only when every object linked into it has).
#   PE (Windows): an image that may be loaded anywhere, high in 64-bit space, with no data run as
#   code, stack protection, CET and control-flow guard where the linker offers them; and, as it
#   ships alone, no DLL beyond Windows' own.
#   WebAssembly (WASI): a memory that cannot grow without bound, the stack below the data, so that
#   an overflow traps, and nothing taken from the host but WASI preview 1, nor given it but the
#   entry and the memory. Its code, return addresses and call stack are the engine's, out of the
#   memory's reach, and every indirect call's type is checked: there is nothing else to show.
#   Compile commands, for each of the program's own sources: the C++ library's assertions (or
#   libc++'s hardening mode), fortification at level 3, zeroed automatic variables, arrays at the
#   end of a structure as long as declared, and no optimisation that drops a check on the strength
#   of aliasing rules, signed overflow or a null pointer; each where the compiler takes it.
# Usage: check_hardening.sh PROGRAM COMPILE_COMMANDS [OBJDUMP]
#   COMPILE_COMMANDS  the build's compile_commands.json
#   OBJDUMP           the objdump of the program's toolchain (one that disassembles its CPU);
#                     for a WebAssembly module, wabt's wasm-objdump
set -u
# shellcheck source=../../tools/lib.sh
. "$(dirname "$0")/../../tools/lib.sh"
program=$1 compile_commands=$2 objdump=${3:-objdump}
make_scratch

# The compile command of each of the program's own sources, one a line, read from CMake's
# compile_commands.json, where each entry's "command" comes before its "file". CMake escapes only
# backslashes and double quotes in it, and quotes no flag, so words split at spaces.
awk '/^ *"command": / { sub(/^ *"command": "/, ""); sub(/",?$/, ""); command = $0 }
     /^ *"file": ".*\/src\/(linkwalk|node_list)\.cpp"/ { print command }' "$compile_commands" |
    sed 's/\\"/"/g; s/\\\\/\\/g' >"$scratch/commands"
[ -s "$scratch/commands" ] ||
    die "no compile command of src/linkwalk.cpp or src/node_list.cpp in $compile_commands"
read -r compiler _ <"$scratch/commands"
# A program of nothing, which shows what this toolchain's linker records.
echo 'int main() { return 0; }' >"$scratch/trivial.cpp"
# A WebAssembly module starts with the bytes \0asm.
wasm=
[ "$(od -An -tx1 -N4 "$program" | tr -d ' \n')" = 0061736d ] && wasm=yes

# takes FLAG...: whether the compiler accepts the flags without a word of warning.
takes() {
    "$compiler" "$@" -Werror -fsyntax-only -x c++ /dev/null >/dev/null 2>&1
}
# last_of PATTERN WORD...: the last word that matches the extended regular expression PATTERN,
# which is the one that counts when a flag is given more than once.
last_of() {
    local pattern=$1 word found=
    shift
    for word in "$@"; do
        if [[ $word =~ ^($pattern)$ ]]; then found=$word; fi
    done
    echo "$found"
}

# macro NAME: the value of the macro NAME, as the last source read defines it.
macro() { sed -n "s/^#define $1 //p" "$scratch/macros"; }
# hardening_mode MODE: libc++'s hardening MODE is one, not none.
hardening_mode() { [ -n "$1" ] && [ "$1" != _LIBCPP_HARDENING_MODE_NONE ]; }

# Each of the program's sources, compiled as its command says.
while read -r -a words; do
    source=${words[-1]}
    name=${source##*/}
    # The macros the source is compiled with, as the compiler itself sees them after one of the
    # C++ library's headers: the flags that define, undefine or choose them, kept from the command.
    options=()
    for word in "${words[@]:1}"; do
        if [[ $word =~ ^-(D|U|std=|stdlib=|-target=|m|O|f) ]]; then options+=("$word"); fi
    done
    echo '#include <cstddef>' |
        "$compiler" "${options[@]}" -dM -E -x c++ - >"$scratch/macros" 2>"$scratch/error" ||
        { fail "$name: its macros cannot be read: $(cat "$scratch/error")"; continue; }
    libcxx=$(macro _LIBCPP_VERSION)
    if [ -n "$libcxx" ] && [ "$libcxx" -ge 180000 ]; then
        check "$name: libc++'s hardening mode" hardening_mode "$(macro _LIBCPP_HARDENING_MODE)"
    elif [ -n "$libcxx" ]; then
        check "$name: libc++'s assertions (libc++ $libcxx has no hardening modes)" \
            same "$(macro _LIBCPP_ENABLE_ASSERTIONS)" 1
    else
        check "$name: libstdc++'s assertions (_GLIBCXX_ASSERTIONS)" \
            grep -q '^#define _GLIBCXX_ASSERTIONS' "$scratch/macros"
    fi
    if [ -n "$wasm" ]; then
        skip "$name: fortification" "wasi-libc has no fortified calls"
    else
        check "$name: fortification at level 3 (_FORTIFY_SOURCE)" \
            at_least "$(macro _FORTIFY_SOURCE)" 3
    fi
    # Options that leave no mark a program can show, each as the last of its kind on the line.
    for wanted in -fno-strict-aliasing -fno-strict-overflow -fno-delete-null-pointer-checks \
        -ftrivial-auto-var-init=zero -fstrict-flex-arrays=3; do
        case $wanted in
        -fno-*) kind="-f(no-)?${wanted#-fno-}" ;;
        *) kind="${wanted%%=*}(=.*)?" ;;
        esac
        if takes "$wanted"; then
            check "$name: $wanted" same "$(last_of "$kind" "${words[@]}")" "$wanted"
        else
            skip "$name: $wanted" "not taken by $compiler"
        fi
    done
done <"$scratch/commands"

if [ -n "$wasm" ]; then
    sections=$scratch/sections
    "$objdump" -x "$program" >"$sections" || die "$objdump cannot read $program"
    check "a maximum to its memory" \
        grep -Eq '^ - memory\[0\] pages: initial=[0-9]+ max=[0-9]+' "$sections"
    # The stack grows down from where __stack_pointer starts; below every data segment, an
    # overflow runs past address 0, out of the memory, and traps rather than overwrite the data.
    stack_top=$(sed -n \
        's/^ - global\[[0-9]*\] i32 mutable=1 <__stack_pointer> - init i32=\([0-9]*\)$/\1/p' \
        "$sections")
    lowest_data=$(sed -n 's/^ - segment\[[0-9]*\] .*memory=0 .*- init i32=\([0-9]*\)$/\1/p' \
        "$sections" | sort -n | head -n 1)
    what="the stack below the data (__stack_pointer from ${stack_top:-?}, data from"
    check "$what ${lowest_data:-?})" at_least "$lowest_data" "$stack_top"
    imports=$(sed -n 's/^ - .* <- \([^.]*\)\..*$/\1/p' "$sections" | sort -u | tr '\n' ' ')
    check "imports only WASI preview 1 (from: ${imports:-nothing})" same "$imports" \
        'wasi_snapshot_preview1 '
    exports=$(sed -n 's/^ - .* -> "\(.*\)"$/\1/p' "$sections" | sort | tr '\n' ' ')
    check "exports only its entry and its memory (${exports:-nothing})" same "$exports" \
        '_start memory '
    exit "$status"
fi

if [ "$(head -c 2 "$program")" = MZ ]; then
    headers=$scratch/headers
    "$objdump" -p "$program" >"$headers" || die "$objdump cannot read $program"
    for flag in DYNAMIC_BASE HIGH_ENTROPY_VA NX_COMPAT; do
        check "$flag" grep -qw "$flag" "$headers"
    done
    # CET's shadow stack and control-flow guard, where this toolchain's linker offers them.
    for offer in --cetcompat:CET_COMPAT --guard-cf:GUARD_CF; do
        option=${offer%%:*} flag=${offer#*:}
        if "$compiler" "$scratch/trivial.cpp" -o "$scratch/trivial.exe" -Wl,"$option" >/dev/null \
            2>&1; then
            check "$flag" grep -Eqw "${flag}|${flag/_/}" "$headers"
        else
            skip "$flag" "this toolchain's linker has no $option"
        fi
    done
    check "stack protector" grep -qw __stack_chk_fail <("$objdump" -t "$program")
    # KERNEL32 and ADVAPI32 are part of every Windows, msvcrt is its C runtime.
    check "imports only Windows' own DLLs" \
        not grep -viqx 'kernel32.dll\|advapi32.dll\|msvcrt.dll' <(sed -n \
            's/^[[:space:]]*DLL Name: //p' "$headers")
    exit "$status"
fi

{ readelf -hW "$program" >"$scratch/header" && readelf -lW "$program" >"$scratch/segments" &&
    readelf -dW "$program" >"$scratch/dynamic"; } || die "readelf cannot read $program"
# A static executable asks for no loader. It is static-pie where the C library has rcrt1.o, the
# start file that relocates it; without one, it is linked at a fixed address and has no dynamic
# section at all, so nothing is bound at run time and dlopen could not load it.
static='' start_file=Scrt1.o
if ! grep -q INTERP "$scratch/segments"; then
    static=yes start_file=rcrt1.o
    [[ $("$compiler" -print-file-name=rcrt1.o) == /* ]] || start_file=crt1.o
fi
if [ "$start_file" = crt1.o ]; then
    skip "position-independent executable" \
        "static, and this C library has no rcrt1.o for static-pie"
    skip "immediate binding (BIND_NOW)" \
        "a static executable at a fixed address binds nothing at run time"
else
    check "position-independent executable" grep -q 'Type:[[:space:]]*DYN' "$scratch/header"
    check "immediate binding (BIND_NOW)" grep -Eq 'BIND_NOW|FLAGS.*NOW' "$scratch/dynamic"
fi
check "read-only relocations (GNU_RELRO)" grep -q GNU_RELRO "$scratch/segments"
# The stack's segment says whether code may run from the stack: its flags are the next to last
# field, RW or RWE.
# shellcheck disable=SC2016 # awk's fields, not the shell's.
check "non-executable stack (GNU_STACK without E)" \
    awk '$1 == "GNU_STACK" { seen = 1; if ($(NF - 1) ~ /E/) bad = 1 }
         END { exit !(seen && !bad) }' "$scratch/segments"
# -z nodlopen marks the program NOOPEN where the linker records it in an executable; GNU ld does
# so only in a shared library. A PIE marked PIE is refused by dlopen all the same (glibc 2.30 on).
if [ "$start_file" = crt1.o ]; then
    skip "no loading by dlopen" "dlopen loads no executable without a dynamic section"
elif "$compiler" "$scratch/trivial.cpp" -o "$scratch/trivial" -Wl,-z,nodlopen >/dev/null 2>&1 &&
    readelf -dW "$scratch/trivial" | grep -q 'FLAGS_1.*NOOPEN'; then
    check "no loading by dlopen (NOOPEN)" grep -q 'FLAGS_1.*NOOPEN' "$scratch/dynamic"
else
    check "no loading by dlopen (PIE in FLAGS_1: this linker records NOOPEN in no executable)" \
        grep -q 'FLAGS_1.*PIE' "$scratch/dynamic"
fi

# The first instructions of each of the program's own functions, one function a paragraph.
"$objdump" -dC --no-show-raw-insn "$program" >"$scratch/code" || die "$objdump cannot read $program"
awk '/^[0-9a-f]+ <(main|make_node\(int\)|print_list\(.*)>:$/ { name = $2; next }
     name && /^ *[0-9a-f]+:/ { sub(/^ *[0-9a-f]+:[[:space:]]*/, ""); print name "\t" $0 }
     /^$/ { name = "" }' "$scratch/code" >"$scratch/own"

# With fortified calls on, a formatted print always goes through glibc's checked __NAME_chk form,
# which also refuses a %n in a writable format; other calls do only where the compiler cannot
# prove the size (a plain memcpy may be checked already). linkwalk may make no such call at all:
# the check fails on one left unchecked, as a build without _FORTIFY_SOURCE would leave it. A
# dynamic program shows both in what it imports; a static one holds the C library, which defines
# both, so there they are read in the calls of the program's own functions (a call on POWER goes
# to its callee's local entry, which objdump shows as <NAME+0x8>).
unfortified='(v?d?printf|v?fprintf)'
if [ -n "$static" ]; then
    check "stack protector (the program's own functions call __stack_chk_fail)" \
        grep -Eq '<__stack_chk_fail(\+0x[0-9a-f]+)?>' "$scratch/own"
    check "every formatted print is fortified (in the program's own calls)" \
        not grep -Eq "<(_IO_)?$unfortified(\+0x[0-9a-f]+)?>" "$scratch/own"
else
    check "stack protector" \
        grep -q __stack_chk_fail <(readelf -sW --dyn-syms "$program")
    check "every formatted print is fortified" \
        not grep -Eqw "UND $unfortified(@.*)?" <(readelf -sW --dyn-syms "$program")
fi
# first_instructions: the first instruction of each of main, make_node and print_list.
first_instructions() { awk -F '\t' '!seen[$1]++ { print $1 "\t" $2 }' "$scratch/own"; }
# every_entry PATTERN: each of the three functions is found, and starts with PATTERN.
every_entry() {
    [ "$(first_instructions | grep -Ec "	($1)")" -eq 3 ]
}
# signs_returns: the program's own code signs a return address and authenticates one.
signs_returns() {
    grep -Eq '	(paciasp|hint[[:space:]]+#(0x19|25))' "$scratch/own" &&
        grep -Eq '	(autiasp|retaa|hint[[:space:]]+#(0x1d|29))' "$scratch/own"
}
# property FILE FEATURE...: whether the GNU property note of FILE lists every FEATURE.
property() {
    local file=$1 feature
    shift
    for feature in "$@"; do
        readelf -nW "$file" 2>/dev/null | grep -q "feature:.*\b$feature\b" || return 1
    done
}
# note_check NAME FEATURE...: the program's note lists every FEATURE, where each of the C
# library's start files does; where they do not, no program linked with them can.
note_check() {
    local name=$1 file missing=()
    shift
    for file in "$start_file" crti.o crtn.o; do
        property "$("$compiler" -print-file-name="$file")" "$@" || missing+=("$file")
    done
    if [ "${#missing[@]}" -eq 0 ]; then
        check "$name in the GNU property note" property "$program" "$@"
    else
        skip "$name in the GNU property note" \
            "not carried by this C library's start files (${missing[*]})"
    fi
}
machine=$(sed -n 's/^ *Machine: *//p' "$scratch/header")
case $machine in
*X86-64* | *80386*)
    check "indirect branch tracking: endbr at the entry of main, make_node and print_list" \
        every_entry 'endbr(64|32)'
    note_check "IBT and SHSTK" IBT SHSTK ;;
AArch64)
    # objdump may show the hint instructions by number: paciasp is hint #25, autiasp hint #29,
    # bti c hint #34. A function that starts by signing its return address needs no bti: paciasp
    # is a landing pad itself.
    what="branch target landing pads: bti c or paciasp at the entry of main, make_node and"
    check "$what print_list" \
        every_entry 'bti[[:space:]]+c|paciasp|hint[[:space:]]+#(0x22|34|0x19|25)'
    what="return addresses signed (paciasp) and authenticated (autiasp) in the program's own"
    check "$what code" signs_returns
    note_check "BTI and PAC" BTI PAC ;;
*)
    skip "control-flow protection" "$machine has none that the compilers offer for Linux programs" \
        ;;
esac
exit "$status"
