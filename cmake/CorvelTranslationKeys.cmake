# The texts the code translates, collected from the sources at build time into a header that the tests compare
# with the translation tables. It sits in an include folder of the product library, which every test target shares.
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

target_sources (Corvel PRIVATE "${CORVEL_TRANSLATION_KEYS_HEADER}")
target_include_directories (Corvel PRIVATE "${CORVEL_GENERATED_DIR}")
