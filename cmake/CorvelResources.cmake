# Fonts embedded into the product library; included from the root CMakeLists.txt.
set (CORVEL_FONTS_DIR "${CMAKE_CURRENT_SOURCE_DIR}/resources/fonts")

juce_add_binary_data (corvel_binary_data
    HEADER_NAME CorvelBinaryData.h
    NAMESPACE CorvelBinaryData
    SOURCES
        "${CORVEL_FONTS_DIR}/Montserrat-Regular.ttf"
        "${CORVEL_FONTS_DIR}/Montserrat-Bold.ttf"
        "${CORVEL_FONTS_DIR}/NotoMono-Regular.ttf")

# The product library is linked into shared plug-in modules.
set_target_properties (corvel_binary_data PROPERTIES POSITION_INDEPENDENT_CODE ON)
