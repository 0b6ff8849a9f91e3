# Install rules. Both programs live with the sample alphabet in <prefix>/lib/scrivel, because
# each finds its key map and fonts in the directory of its own executable; <prefix>/bin holds
# symbolic links to them (the programs follow the links to find that directory). The manual
# pages go to <prefix>/share/man/man1.
include(GNUInstallDirs)

set(SCRIVEL_INSTALL_DIR lib/scrivel)

install(TARGETS scrivel glyphin RUNTIME DESTINATION ${SCRIVEL_INSTALL_DIR})
if(TARGET sample_alphabets)
    install(FILES ${CMAKE_BINARY_DIR}/bin/SCRIVEL.MAP ${CMAKE_BINARY_DIR}/bin/GREEK.FNT
                  ${CMAKE_BINARY_DIR}/bin/GREEK.UNI
            DESTINATION ${SCRIVEL_INSTALL_DIR})
endif()
install(FILES ${PROJECT_SOURCE_DIR}/doc/scrivel.1 ${PROJECT_SOURCE_DIR}/doc/glyphin.1
        DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)

# Relative links, so that the tree can be moved and staged with DESTDIR.
foreach(program scrivel glyphin)
    install(CODE "
        set(bin \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}\")
        file(MAKE_DIRECTORY \"\${bin}\")
        file(REMOVE \"\${bin}/${program}\")
        file(CREATE_LINK ../${SCRIVEL_INSTALL_DIR}/${program} \"\${bin}/${program}\" SYMBOLIC)
        message(STATUS \"Installing: \${bin}/${program} -> ../${SCRIVEL_INSTALL_DIR}/${program}\")
    ")
endforeach()

# The installed tree works: installed into a fresh prefix, glyphin started through its link
# finds the sample font beside its executable.
if(BUILD_TESTING AND TARGET sample_alphabets)
    add_test(NAME Install.ProgramsRunFromThePrefix
             COMMAND ${CMAKE_COMMAND} -DBUILD_DIR=${CMAKE_BINARY_DIR}
                     -DWORK_DIR=${CMAKE_CURRENT_BINARY_DIR}/install-test
                     -P ${PROJECT_SOURCE_DIR}/cmake/install_test.cmake)
    set_tests_properties(Install.ProgramsRunFromThePrefix PROPERTIES TIMEOUT 120)
endif()
