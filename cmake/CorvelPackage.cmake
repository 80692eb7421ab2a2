# What `make deb` packages: the plug-in bundles, the Standalone application with its desktop entry and icon, the
# `corvel` command with its manual page, the factory content in the system data folder the plug-in reads, and the
# licences. Installed under CMAKE_INSTALL_PREFIX (/usr for the package).
include(GNUInstallDirs)
# `make deb` builds what the package holds; installing must not first build the tests and benchmarks.
set(CMAKE_SKIP_INSTALL_ALL_DEPENDENCY TRUE)

set(CORVEL_ARTEFACTS ${CMAKE_BINARY_DIR}/Corvel_artefacts/$<CONFIG>)
set(CORVEL_DOC_DIR ${CMAKE_INSTALL_DATADIR}/doc/corvel)
set(CORVEL_CONTENT_DIR ${CMAKE_INSTALL_DATADIR}/Nuvara/Corvel)

install(DIRECTORY ${CORVEL_ARTEFACTS}/VST3/Corvel.vst3 DESTINATION ${CMAKE_INSTALL_LIBDIR}/vst3 USE_SOURCE_PERMISSIONS)
install(DIRECTORY ${CORVEL_ARTEFACTS}/LV2/Corvel.lv2 DESTINATION ${CMAKE_INSTALL_LIBDIR}/lv2
        FILE_PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
install(PROGRAMS ${CORVEL_ARTEFACTS}/Standalone/Corvel DESTINATION ${CMAKE_INSTALL_BINDIR} RENAME corvel-standalone)
install(TARGETS corvel RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
# JUCE's bundles and the Standalone are installed as files, which a stripping install leaves alone: strip them too.
install(CODE "
    if(CMAKE_INSTALL_DO_STRIP)
        foreach(binary ${CMAKE_INSTALL_LIBDIR}/vst3/Corvel.vst3/Contents/x86_64-linux/Corvel.so
                       ${CMAKE_INSTALL_LIBDIR}/lv2/Corvel.lv2/libCorvel.so ${CMAKE_INSTALL_BINDIR}/corvel-standalone)
            execute_process(COMMAND \"${CMAKE_STRIP}\" --strip-unneeded \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/\${binary}\"
                            RESULT_VARIABLE stripped)
            if(NOT stripped EQUAL 0)
                message(FATAL_ERROR \"cannot strip \${binary}\")
            endif()
        endforeach()
    endif()")

install(FILES resources/linux/corvel.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES resources/linux/corvel.svg DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)

install(CODE "
    set(SOURCE_DIR \"${PROJECT_SOURCE_DIR}\")
    set(CONTENT_DIR \"\${CMAKE_INSTALL_PREFIX}/${CORVEL_CONTENT_DIR}\")
    include(\"${PROJECT_SOURCE_DIR}/cmake/InstallContent.cmake\")")

# The licences in Debian's copyright format, with the font licence's full text, which Debian does not ship.
file(READ resources/fonts/OFL.txt CORVEL_OFL_TEXT)
string(STRIP "${CORVEL_OFL_TEXT}" CORVEL_OFL_TEXT)
string(REGEX REPLACE "[ \t\r]+\n" "\n" CORVEL_OFL_TEXT "${CORVEL_OFL_TEXT}")
string(REPLACE "\n\n" "\n.\n" CORVEL_OFL_TEXT "${CORVEL_OFL_TEXT}")
string(REPLACE "\n\n" "\n.\n" CORVEL_OFL_TEXT "${CORVEL_OFL_TEXT}")
string(REPLACE "\n" "\n " CORVEL_OFL_TEXT " ${CORVEL_OFL_TEXT}")
configure_file(resources/linux/copyright.in ${CMAKE_BINARY_DIR}/package/copyright @ONLY)

# Debian wants manual pages and change logs compressed, reproducibly (no name or time stamp in the gzip header).
set(CORVEL_GZIPPED ${CMAKE_BINARY_DIR}/package)
find_program(GZIP gzip REQUIRED)
add_custom_command(OUTPUT ${CORVEL_GZIPPED}/corvel.1.gz ${CORVEL_GZIPPED}/corvel-standalone.1.gz ${CORVEL_GZIPPED}/changelog.gz
    COMMAND ${CMAKE_COMMAND} -E make_directory ${CORVEL_GZIPPED}
    COMMAND ${GZIP} -9n -c ${CMAKE_CURRENT_SOURCE_DIR}/resources/linux/corvel.1 > ${CORVEL_GZIPPED}/corvel.1.gz
    COMMAND ${GZIP} -9n -c ${CMAKE_CURRENT_SOURCE_DIR}/resources/linux/corvel-standalone.1 > ${CORVEL_GZIPPED}/corvel-standalone.1.gz
    COMMAND ${GZIP} -9n -c ${CMAKE_CURRENT_SOURCE_DIR}/resources/linux/changelog > ${CORVEL_GZIPPED}/changelog.gz
    DEPENDS resources/linux/corvel.1 resources/linux/corvel-standalone.1 resources/linux/changelog)
add_custom_target(corvel_package_docs ALL DEPENDS ${CORVEL_GZIPPED}/corvel.1.gz ${CORVEL_GZIPPED}/corvel-standalone.1.gz ${CORVEL_GZIPPED}/changelog.gz)
install(FILES ${CORVEL_GZIPPED}/corvel.1.gz ${CORVEL_GZIPPED}/corvel-standalone.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES ${CORVEL_GZIPPED}/changelog.gz ${CMAKE_BINARY_DIR}/package/copyright DESTINATION ${CORVEL_DOC_DIR})

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME corvel)
set(CPACK_PACKAGE_VENDOR Nuvara)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "modal resonator audio effect (VST3, LV2, standalone)")
set(CPACK_PACKAGE_DESCRIPTION
    "Corvel feeds its input through a bank of up to 1000 tuned resonators whose\n"
    "frequencies, decay times and gains come from three drawn curves, with an\n"
    "optional harmonic or inharmonic spectral constraint that MIDI notes can tune,\n"
    "output filters, stereo width and dry/wet levels. This package holds the VST3\n"
    "and LV2 plug-ins, a standalone application, the corvel command-line renderer\n"
    "and the factory presets.")
string(REPLACE ";" "" CPACK_PACKAGE_DESCRIPTION "${CPACK_PACKAGE_DESCRIPTION}")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "Nuvara <packages@nuvara.audio>")
set(CPACK_DEBIAN_PACKAGE_SECTION sound)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE https://nuvara.audio)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS OFF)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
# Tells whoever installs the package of a user's own copy of the plug-ins (make install), which hosts may load instead.
set(CPACK_DEBIAN_PACKAGE_CONTROL_EXTRA ${PROJECT_SOURCE_DIR}/resources/linux/postinst)
include(CPack)
