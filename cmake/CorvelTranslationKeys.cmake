# The texts the code translates, collected from the sources at build time into a header that the tests compare
# with the translation tables. Test targets that compare them link corvel_translation_keys.
find_package (Python3 REQUIRED COMPONENTS Interpreter)

set (CORVEL_GENERATED_DIR "${CMAKE_BINARY_DIR}/generated")
set (CORVEL_TRANSLATION_KEYS_HEADER "${CORVEL_GENERATED_DIR}/TranslationKeys.h")

file (GLOB_RECURSE CORVEL_TRANSLATED_SOURCES CONFIGURE_DEPENDS
    "${CMAKE_CURRENT_SOURCE_DIR}/framework/*.cpp" "${CMAKE_CURRENT_SOURCE_DIR}/framework/*.h"
    "${CMAKE_CURRENT_SOURCE_DIR}/plugin/*.cpp" "${CMAKE_CURRENT_SOURCE_DIR}/plugin/*.h"
    "${CMAKE_CURRENT_SOURCE_DIR}/processor/*.cpp" "${CMAKE_CURRENT_SOURCE_DIR}/processor/*.h")

add_custom_command (OUTPUT "${CORVEL_TRANSLATION_KEYS_HEADER}"
    COMMAND Python3::Interpreter "${CMAKE_CURRENT_SOURCE_DIR}/tools/translation_keys.py" --header "${CORVEL_TRANSLATION_KEYS_HEADER}"
    # The script leaves an unchanged header alone; touching it keeps the rule from running again at every build.
    COMMAND "${CMAKE_COMMAND}" -E touch "${CORVEL_TRANSLATION_KEYS_HEADER}"
    DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/tools/translation_keys.py" ${CORVEL_TRANSLATED_SOURCES}
    COMMENT "Collecting the translated texts"
    VERBATIM)

add_custom_target (corvel_translation_keys_header DEPENDS "${CORVEL_TRANSLATION_KEYS_HEADER}")
add_library (corvel_translation_keys INTERFACE)
target_include_directories (corvel_translation_keys INTERFACE "${CORVEL_GENERATED_DIR}")
add_dependencies (corvel_translation_keys corvel_translation_keys_header)
