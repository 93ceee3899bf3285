# Run by CPack once the package's files are staged: finishes them as Debian's own tools would.
#   - The program loses the .comment and .note sections, as dh_strip removes them; CPack has
#     already stripped its symbols.
#   - Manual pages and the changelog are compressed with gzip -9n (-n leaves out the name and
#     time, so the package is reproducible).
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

if(NOT DEFINED ENV{SOURCE_DATE_EPOCH})
    execute_process(
        COMMAND dpkg-parsechangelog -l "${CPACK_LINKWALK_CHANGELOG}" -STimestamp
        OUTPUT_VARIABLE timestamp OUTPUT_STRIP_TRAILING_WHITESPACE
        COMMAND_ERROR_IS_FATAL ANY)
    set(ENV{SOURCE_DATE_EPOCH} "${timestamp}")
endif()
