# Run by CPack once the .deb is written: gives each member of its ar archive mode 0644, as
# dpkg-deb writes them. CPack takes each member's mode from the file it wrote for it, which the
# builder's umask decides (0664 under umask 002), so the package's bytes would depend on who
# built it. The mode is a fixed field of eight characters in each member's header, rewritten in
# place with dd, as CMake cannot write bytes that are not text.
set(mode "${CPACK_TOPLEVEL_DIRECTORY}/ar-member-mode")
file(WRITE "${mode}" "100644  ")
foreach(package IN LISTS CPACK_PACKAGE_FILES)
    if(NOT package MATCHES "\\.deb$")
        continue()
    endif()
    file(READ "${package}" magic LIMIT 8)
    if(NOT magic STREQUAL "!<arch>\n")
        message(FATAL_ERROR "${package} is not an ar archive")
    endif()
    # Each member: a header of 60 characters (name 16, date 12, owner 6, group 6, mode 8, size 10,
    # end 2), then its bytes, padded to an even length.
    file(SIZE "${package}" length)
    set(header 8)
    while(header LESS length)
        math(EXPR mode_at "${header} + 40")
        file(READ "${package}" fields OFFSET ${mode_at} LIMIT 18)
        if(NOT fields MATCHES "^100[0-7][0-7][0-7]  ([0-9]+)")
            message(FATAL_ERROR "${package}: no ar member header at byte ${header}")
        endif()
        set(size ${CMAKE_MATCH_1})
        execute_process(
            COMMAND dd "of=${package}" bs=1 seek=${mode_at} count=8 conv=notrunc status=none
            INPUT_FILE "${mode}"
            COMMAND_ERROR_IS_FATAL ANY)
        math(EXPR header "${header} + 60 + ${size} + ${size} % 2")
    endwhile()
endforeach()
file(REMOVE "${mode}")
