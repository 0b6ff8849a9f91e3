# Install rules. The programs live with the sample alphabets in <prefix>/lib/scrivel, because
# each finds its key maps, fonts and tables in the directory of its own executable; <prefix>/bin holds
# symbolic links to them (the programs follow the links to find that directory). The manual
# pages go to <prefix>/share/man/man1.
include(GNUInstallDirs)

set(SCRIVEL_INSTALL_DIR lib/scrivel)

set(SCRIVEL_PROGRAMS scrivel glyphin scrivel-text scrivel-font)
# Programs the editor starts itself, found beside it: no links, no manual pages.
set(SCRIVEL_HELPERS scrivel-speaker scrivel-window)
install(TARGETS ${SCRIVEL_PROGRAMS} ${SCRIVEL_HELPERS} RUNTIME DESTINATION ${SCRIVEL_INSTALL_DIR})
if(TARGET sample_alphabets)
    install(FILES ${SAMPLE_ALPHABET_FILES} DESTINATION ${SCRIVEL_INSTALL_DIR})
endif()
foreach(program ${SCRIVEL_PROGRAMS})
    install(FILES ${PROJECT_SOURCE_DIR}/doc/${program}.1 DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
endforeach()

# Relative links, so that the tree can be moved and staged with DESTDIR.
foreach(program ${SCRIVEL_PROGRAMS})
    install(CODE "
        set(bin \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}\")
        file(MAKE_DIRECTORY \"\${bin}\")
        file(REMOVE \"\${bin}/${program}\")
        file(CREATE_LINK ../${SCRIVEL_INSTALL_DIR}/${program} \"\${bin}/${program}\" SYMBOLIC)
        message(STATUS \"Installing: \${bin}/${program} -> ../${SCRIVEL_INSTALL_DIR}/${program}\")
    ")
endforeach()

# The installed tree works: installed into a fresh prefix, glyphin and scrivel-text started
# through their links find the sample font and table beside their executables.
if(BUILD_TESTING AND TARGET sample_alphabets)
    add_test(NAME Install.ProgramsRunFromThePrefix
             COMMAND ${CMAKE_COMMAND} -DBUILD_DIR=${CMAKE_BINARY_DIR}
                     -DWORK_DIR=${CMAKE_CURRENT_BINARY_DIR}/install-test
                     -P ${PROJECT_SOURCE_DIR}/cmake/install_test.cmake)
    set_tests_properties(Install.ProgramsRunFromThePrefix PROPERTIES TIMEOUT 120)
endif()
