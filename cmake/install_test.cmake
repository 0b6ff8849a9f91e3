# Installs the build in BUILD_DIR into a fresh prefix under WORK_DIR and runs the installed
# programs from there. Run with cmake -DBUILD_DIR=... -DWORK_DIR=... -P install_test.cmake.
file(REMOVE_RECURSE ${WORK_DIR})
set(prefix ${WORK_DIR}/prefix)
execute_process(COMMAND ${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix ${prefix}
                RESULT_VARIABLE result OUTPUT_QUIET)
if(NOT result EQUAL 0)
    message(FATAL_ERROR "cmake --install failed: ${result}")
endif()

set(programs scrivel glyphin scrivel-text scrivel-font)
set(paths lib/scrivel/SCRIVEL.MAP lib/scrivel/scrivel-speaker lib/scrivel/scrivel-window)
foreach(program ${programs})
    list(APPEND paths bin/${program} lib/scrivel/${program} share/man/man1/${program}.1)
endforeach()
foreach(alphabet GREEK CYRILLIC SRMK IPA COPTIC)
    list(APPEND paths lib/scrivel/${alphabet}.MAP lib/scrivel/${alphabet}.FNT
                      lib/scrivel/${alphabet}.UNI)
endforeach()
foreach(path ${paths})
    if(NOT EXISTS ${prefix}/${path})
        message(FATAL_ERROR "not installed: ${path}")
    endif()
endforeach()
foreach(program ${programs})
    if(NOT IS_SYMLINK ${prefix}/bin/${program})
        message(FATAL_ERROR "bin/${program} is not a symbolic link")
    endif()
endforeach()

# From another directory, so that only the program's own directory can hold the font. The
# loaded font goes to a file of the test's own, and never to a Linux console.
file(MAKE_DIRECTORY ${WORK_DIR}/elsewhere)
execute_process(COMMAND ${CMAKE_COMMAND} -E env SCRIVEL_CHARGEN=${WORK_DIR}/chargen
                        SCRIVEL_CONSOLE=none ${prefix}/bin/glyphin GREEK
                WORKING_DIRECTORY ${WORK_DIR}/elsewhere
                RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE errors)
if(NOT result EQUAL 0)
    message(FATAL_ERROR "glyphin GREEK ended with ${result}: ${output}${errors}")
endif()
if(NOT output MATCHES "Font GREEK loaded\\.")
    message(FATAL_ERROR "glyphin GREEK said: ${output}${errors}")
endif()
if(NOT EXISTS ${WORK_DIR}/chargen)
    message(FATAL_ERROR "glyphin GREEK kept no font in SCRIVEL_CHARGEN")
endif()

# scrivel-text finds an alphabet's table beside its real executable too.
file(WRITE ${WORK_DIR}/elsewhere/word.txt "Привет\n")
execute_process(COMMAND ${prefix}/bin/scrivel-text -s -a CYRILLIC -o WORD.TXT word.txt
                WORKING_DIRECTORY ${WORK_DIR}/elsewhere
                RESULT_VARIABLE result ERROR_VARIABLE errors)
file(READ ${WORK_DIR}/elsewhere/WORD.TXT hex HEX)
if(NOT result EQUAL 0 OR NOT hex STREQUAL "8fe0a8a2a5e20d0a")
    message(FATAL_ERROR "scrivel-text -s -a CYRILLIC ended with ${result}: ${hex} ${errors}")
endif()

file(REMOVE_RECURSE ${WORK_DIR})
