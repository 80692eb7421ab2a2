# Fonts and translation tables embedded into the product, which hands them to the framework with its identity;
# included from the root CMakeLists.txt.
set (CORVEL_FONTS_DIR "${CMAKE_CURRENT_SOURCE_DIR}/resources/fonts")
set (CORVEL_TRANSLATIONS_DIR "${CMAKE_CURRENT_SOURCE_DIR}/resources/translations")

set (CORVEL_TRANSLATION_TABLES)
foreach (kind framework plugin)
    foreach (language en fr es pt)
        list (APPEND CORVEL_TRANSLATION_TABLES "${CORVEL_TRANSLATIONS_DIR}/${kind}_${language}.txt")
    endforeach()
endforeach()

juce_add_binary_data (corvel_binary_data
    HEADER_NAME CorvelBinaryData.h
    NAMESPACE CorvelBinaryData
    SOURCES
        "${CORVEL_FONTS_DIR}/Montserrat-Regular.ttf"
        "${CORVEL_FONTS_DIR}/Montserrat-Bold.ttf"
        "${CORVEL_FONTS_DIR}/NotoMono-Regular.ttf"
        ${CORVEL_TRANSLATION_TABLES})

# JUCE regenerates the embedded data only when the list of files changes: an edited table must rebuild it too.
add_custom_command (OUTPUT "${CMAKE_CURRENT_BINARY_DIR}/juce_binarydata_corvel_binary_data/JuceLibraryCode/BinaryData1.cpp"
                    APPEND DEPENDS ${CORVEL_TRANSLATION_TABLES})

# Linked into the shared plug-in modules.
set_target_properties (corvel_binary_data PROPERTIES POSITION_INDEPENDENT_CODE ON)

include ("${CMAKE_CURRENT_LIST_DIR}/CorvelTranslationKeys.cmake")
