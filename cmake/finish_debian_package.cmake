# Run by CPack once the package's files are staged: finishes them as Debian's own tools would.
#   - The program loses the .comment and .note sections, as dh_strip removes them; CPack has
#     already stripped its symbols.
#   - Manual pages and the changelog are compressed with gzip -9n (-n leaves out the name and
#     time, so the package is reproducible).
#   - Every directory is 0755, the program 0755 and every other file 0644, as dh_fixperms leaves
#     them: the folders cmake --install makes otherwise follow the builder's umask (0775 under
#     umask 002), which lintian rejects and which would make the bytes depend on who built them.
#   - Unless SOURCE_DATE_EPOCH is set already, every file in the package is dated by the latest
#     entry of the changelog, as dpkg-buildpackage dates them: two builds of one source then give
#     the same bytes.
set(root "${CPACK_TEMPORARY_INSTALL_DIRECTORY}")

file(GLOB programs "${root}/usr/bin/*")
foreach(program IN LISTS programs)
    execute_process(
        COMMAND "${CPACK_LINKWALK_STRIP}" --remove-section=.comment --remove-section=.note "${program}"
        COMMAND_ERROR_IS_FATAL ANY)
endforeach()

file(GLOB_RECURSE texts "${root}/*")
list(FILTER texts INCLUDE REGEX "/share/man/man[1-9]/[^/]+\\.[1-9]$|/share/doc/[^/]+/changelog$")
foreach(text IN LISTS texts)
    execute_process(COMMAND gzip -9nf "${text}" COMMAND_ERROR_IS_FATAL ANY)
endforeach()

file(GLOB_RECURSE entries LIST_DIRECTORIES true "${root}/*")
foreach(entry IN LISTS entries)
    # CPack runs this script without the project's policies, so without if(IN_LIST).
    list(FIND programs "${entry}" program)
    if(IS_DIRECTORY "${entry}" OR program GREATER -1)
        file(CHMOD "${entry}" PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE
            GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
    else()
        file(CHMOD "${entry}" PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
    endif()
endforeach()

if(NOT DEFINED ENV{SOURCE_DATE_EPOCH})
    execute_process(
        COMMAND dpkg-parsechangelog -l "${CPACK_LINKWALK_CHANGELOG}" -STimestamp
        OUTPUT_VARIABLE timestamp OUTPUT_STRIP_TRAILING_WHITESPACE
        COMMAND_ERROR_IS_FATAL ANY)
    set(ENV{SOURCE_DATE_EPOCH} "${timestamp}")
endif()
