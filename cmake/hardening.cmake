# SPDX-FileCopyrightText: 2026 The linkwalk developers
# SPDX-License-Identifier: MIT
# The hardening of the OpenSSF's compiler options hardening guide, as each toolchain offers it, for
# every target, when LINKWALK_HARDEN is on: fortified calls, the C++ library's checks, stack and
# control-flow protection, zeroed automatic variables, and an image that is randomised and
# read-only where it can be. Each flag is probed, and one this toolchain or target does not take is
# named once and left out; docs/platforms.md compares the result with the guide point by point.
# Included after runtime-link.cmake, which finds out whether the C++ library is libc++.
include(CheckCXXCompilerFlag)
include(CheckLinkerFlag)
include(CheckCXXSourceCompiles)

# linkwalk_harden(compile|release|link FLAG...): uses each hardening flag where the compiler, or
# the linker, takes it; "release" flags are for every build but Debug, the one that sanitizers and
# valgrind check. A flag passes its probe only with no warning, as Clang only warns of one that
# does not apply to the target (-mbranch-protection is AArch64's), and the test presets make
# warnings errors. The probes are quiet: a flag that does not apply is named once, not shown as a
# failed test.
function(linkwalk_harden stage)
    set(CMAKE_REQUIRED_QUIET ON)
    if(MSVC)
        set(CMAKE_REQUIRED_FLAGS /WX)
    else()
        set(CMAKE_REQUIRED_FLAGS -Werror)
    endif()
    foreach(flag IN LISTS ARGN)
        string(MAKE_C_IDENTIFIER "LINKWALK_${stage}_TAKES${flag}" takes)
        if(stage STREQUAL "link")
            check_linker_flag(CXX ${flag} ${takes})
        else()
            check_cxx_compiler_flag(${flag} ${takes})
        endif()
        if(NOT ${takes})
            message(STATUS "Hardening: ${flag} is not taken here (this compiler or linker, "
                "or this target), and is left out")
        elseif(stage STREQUAL "release")
            add_compile_options($<$<NOT:$<CONFIG:Debug>>:${flag}>)
        else()
            cmake_language(CALL add_${stage}_options ${flag})
        endif()
    endforeach()
endfunction()

if(MSVC)
    # Microsoft's equivalents: buffer security checks, with /sdl's further checks (and its
    # warnings made errors); control-flow guard; the Spectre variant 1 mitigation; and an image
    # that is compatible with CET's shadow stack. The linker randomises the image (dynamic base,
    # high-entropy addresses) and marks it NX-compatible by default; they are named all the same,
    # so that a changed default cannot take them away.
    linkwalk_harden(compile /GS /sdl /guard:cf /Qspectre)
    linkwalk_harden(link /guard:cf /CETCOMPAT /DYNAMICBASE /HIGHENTROPYVA /NXCOMPAT)
else()
    # Everything else is GCC or Clang. First what every target of theirs takes, WebAssembly too:
    # format strings checked, and the C++ library's own checks of bounds and preconditions, the
    # ones cheap enough to ship: libstdc++'s assertions, or libc++'s fast hardening mode (from
    # libc++ 18; its assertions before that).
    add_compile_options(-Wformat -Werror=format-security)
    if(LINKWALK_USES_LIBCXX)
        check_cxx_source_compiles([[
            #include <cstddef>
            #if _LIBCPP_VERSION < 180000
            #error libc++ before 18 has no hardening modes
            #endif
            int main() { return 0; }
        ]] LINKWALK_LIBCXX_HAS_HARDENING_MODES)
        if(LINKWALK_LIBCXX_HAS_HARDENING_MODES)
            add_compile_options(-D_LIBCPP_HARDENING_MODE=_LIBCPP_HARDENING_MODE_FAST)
        else()
            add_compile_options(-D_LIBCPP_ENABLE_ASSERTIONS=1)
        endif()
    else()
        add_compile_options(-D_GLIBCXX_ASSERTIONS)
    endif()
    # Arrays at the end of a structure are only as long as declared. Null pointer checks, signed
    # overflow and type punning are not turned into optimisations that drop a check.
    linkwalk_harden(compile -fstrict-flex-arrays=3
        -fno-delete-null-pointer-checks -fno-strict-overflow -fno-strict-aliasing)
    # Automatic variables start zeroed rather than with what the stack held. Not in Debug builds:
    # there valgrind and the sanitizers must still see a variable read before it was written.
    linkwalk_harden(release -ftrivial-auto-var-init=zero)
endif()

if(CMAKE_SYSTEM_NAME STREQUAL "WASI")
    # WebAssembly: the engine keeps the code, the return addresses and the call stack out of the
    # module's memory, and checks the type of every indirect call, which is what most of the
    # guide's remaining options guard; others are ELF's or glibc's (docs/platforms.md goes through
    # them). The stack goes first in memory, below the data, so that a stack that overflows traps
    # at address 0 rather than run into the data and the heap.
    linkwalk_harden(link LINKER:--stack-first)
elseif(NOT MSVC)
    include(CheckPIESupported)
    check_pie_supported()
    # A static executable without a start file that relocates it cannot be moved (runtime-link).
    if(NOT LINKWALK_LINK STREQUAL "static" OR LINKWALK_STATIC_PIE)
        set(CMAKE_POSITION_INDEPENDENT_CODE ON)
    endif()
    if(MINGW)
        # MinGW's stack protector and fortified calls live in libssp: linked in, so the program
        # needs no DLL beyond those every Windows has.
        string(APPEND CMAKE_CXX_STANDARD_LIBRARIES " -l:libssp.a")
    endif()
    # Fortified calls need optimisation; a debug build would only warn about them. Level 3 is the
    # highest there is, so it never lowers a level the compiler (as Ubuntu's does) or the packager
    # set already; undefining it first keeps such a definition from being "redefined".
    add_compile_options("$<$<NOT:$<CONFIG:Debug>>:-U_FORTIFY_SOURCE;-D_FORTIFY_SOURCE=3>")
    # Stack protection, and control-flow protection on the CPUs that have it: x86's indirect
    # branch tracking and shadow stack, AArch64's branch targets and signed return addresses.
    linkwalk_harden(compile -fstack-protector-strong -fcf-protection=full
        -mbranch-protection=standard)
    # Windows probes every page of a large stack frame itself; and MinGW's GCC 12, asked to as
    # well, fails with an internal error on such a frame.
    if(NOT WIN32)
        linkwalk_harden(compile -fstack-clash-protection)
    endif()
    # PE: a randomised image that no data runs from, and where the linker offers them, marked for
    # CET's shadow stack and control-flow guard. ELF: relocations read-only after start-up and
    # every import bound then (full RELRO; -z relro and -z now given apart, as Debian's build log
    # checker looks for each), no executable stack, no loading with dlopen, and no library
    # needed only by another one. Each image format's flags are probed only for its targets, so
    # that configure shows no probe failing that could never have applied.
    if(WIN32 OR CYGWIN)
        linkwalk_harden(link LINKER:--dynamicbase LINKER:--high-entropy-va LINKER:--nxcompat
            LINKER:--cetcompat LINKER:--guard-cf)
    elseif(NOT APPLE)
        linkwalk_harden(link LINKER:-z,relro LINKER:-z,now LINKER:-z,noexecstack
            LINKER:-z,nodlopen LINKER:--no-copy-dt-needed-entries)
    endif()
endif()
