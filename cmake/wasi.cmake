# SPDX-FileCopyrightText: 2026 The linkwalk developers
# SPDX-License-Identifier: MIT
# Builds linkwalk as a WebAssembly program for WASI (preview 1), linkwalk.wasm, with Debian's clang
# and wasi-libc, and runs what it built under Node.js's WASI through wasi_run.mjs.
# Debian 12: apt-get install clang lld-14 llvm-14 wasi-libc libc++-14-dev-wasm32
#            libc++abi-14-dev-wasm32 libclang-rt-14-dev-wasm32 nodejs
list(APPEND CMAKE_MODULE_PATH ${CMAKE_CURRENT_LIST_DIR})  # Platform/WASI.cmake
set(CMAKE_SYSTEM_NAME WASI)
set(CMAKE_SYSTEM_PROCESSOR wasm32)
set(CMAKE_C_COMPILER clang)
set(CMAKE_C_COMPILER_TARGET wasm32-wasi)
set(CMAKE_CXX_COMPILER clang++)
set(CMAKE_CXX_COMPILER_TARGET wasm32-wasi)
# GNU ar cannot index an archive of WebAssembly objects, and wasm-ld takes none without an index;
# GNU strip cannot read a module. LLVM's tools can, and CMake looks for them only by names that
# Debian's llvm-14 does not give them.
foreach(tool IN ITEMS ar ranlib strip)
    string(TOUPPER ${tool} name)
    find_program(LINKWALK_LLVM_${name} NAMES llvm-${tool}-14 llvm-${tool}
        DOC "LLVM's ${tool}, which reads WebAssembly objects")
    if(NOT LINKWALK_LLVM_${name})
        message(FATAL_ERROR "A WASI build needs LLVM's llvm-${tool}: GNU ${tool} cannot read "
            "WebAssembly objects (Debian: llvm-14)")
    endif()
    set(CMAKE_${name} ${LINKWALK_LLVM_${name}})
endforeach()

# Debian keeps WASI's headers and libraries in /usr/include/wasm32-wasi and /usr/lib/wasm32-wasi,
# beside the host's own. Given no root, clang searches /usr/local/include and /usr/include after
# WASI's headers; given /usr as its root, the host's libc++ and C headers even come first. So the
# build gets a root of its own that holds WASI's two folders and nothing else. CMake reads this
# file again for every check it compiles, where the root made first is used.
if(NOT LINKWALK_WASI_SYSROOT)
    set(LINKWALK_WASI_SYSROOT ${CMAKE_BINARY_DIR}/wasi-sysroot)
    file(MAKE_DIRECTORY ${LINKWALK_WASI_SYSROOT}/include ${LINKWALK_WASI_SYSROOT}/lib)
    file(CREATE_LINK /usr/include/wasm32-wasi ${LINKWALK_WASI_SYSROOT}/include/wasm32-wasi SYMBOLIC)
    file(CREATE_LINK /usr/lib/wasm32-wasi ${LINKWALK_WASI_SYSROOT}/lib/wasm32-wasi SYMBOLIC)
endif()
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES LINKWALK_WASI_SYSROOT)
set(CMAKE_SYSROOT ${LINKWALK_WASI_SYSROOT})
include(${CMAKE_CURRENT_LIST_DIR}/cross-find-root.cmake)

# WebAssembly of WASI preview 1 has no exceptions, and Debian's libc++ for it is built without.
set(CMAKE_CXX_FLAGS_INIT -fno-exceptions)
# The module's memory may grow to 1 MiB and no more, where it could otherwise take 4 GiB of its
# host: linkwalk uses 128 KiB of it (64 KiB of which are its stack), its unit tests 192 KiB.
#
# Clang's driver runs binaryen's wasm-opt on every module it links at -O1 and above, whenever a
# wasm-opt is on PATH, so the module would depend on whether binaryen happens to be installed. The
# last -O of a link is -O0, which only that step reads (wasm-ld's own command line is the same), so
# wasm-opt never runs unless the project runs it by name.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-Wl,--max-memory=1048576 -O0")

# Node.js runs a WASI module through wasi_run.mjs, which passes its arguments, standard streams
# and exit status through; Debian's nodejs has it.
find_program(LINKWALK_NODE node DOC "Node.js, whose WASI runs the built modules")
if(LINKWALK_NODE)
    set(CMAKE_CROSSCOMPILING_EMULATOR
        ${LINKWALK_NODE} ${CMAKE_CURRENT_LIST_DIR}/../tools/wasi_run.mjs)
endif()
