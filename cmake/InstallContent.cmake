# The factory content, presets, MIDI presets and curves, copied into a content folder. The package's install step
# includes it; `make install-content` runs it as a script:
#   cmake -DSOURCE_DIR=<sources> -DCONTENT_DIR=<folder> -P cmake/InstallContent.cmake
# Inside an install step file(INSTALL) also honours DESTDIR.
file(INSTALL "${SOURCE_DIR}/resources/presets/" DESTINATION "${CONTENT_DIR}/presets" PATTERN README.md EXCLUDE)
file(INSTALL "${SOURCE_DIR}/resources/midi/" DESTINATION "${CONTENT_DIR}/midi")
file(INSTALL "${SOURCE_DIR}/resources/curves/" DESTINATION "${CONTENT_DIR}/curves")
