include(${CMAKE_CURRENT_LIST_DIR}/JucePatches.cmake)

# JUCE's modules compiled once, into a library of their own, with exactly the plug-in's configuration (its
# JucePlugin_* and JUCE_* macros), so that every layer, test and tool sees the JUCE the plug-in ships. Its include
# paths and macros are usage requirements: linking juce_plugin_modules is all a target needs to use JUCE.
add_library(juce_plugin_modules STATIC)
target_link_libraries(juce_plugin_modules
    PRIVATE
        juce::juce_audio_utils
        juce::juce_dsp
    PUBLIC
        PkgConfig::AUDIOLIBS
        PkgConfig::CURL
        # What JUCE links to every target it makes itself: the system's image libraries on Linux.
        juce::pkgconfig_JUCE_IMG_LINUX_DEPS
        juce::juce_recommended_config_flags
        juce::juce_recommended_warning_flags)

get_target_property(CORVEL_PLUGIN_DEFINITIONS Corvel COMPILE_DEFINITIONS)
target_compile_definitions(juce_plugin_modules PRIVATE ${CORVEL_PLUGIN_DEFINITIONS})
# Re-exported as the plug-in wrappers re-export the shared code's: the modules' own macros come with them.
target_compile_definitions(juce_plugin_modules INTERFACE
    $<TARGET_GENEX_EVAL:juce_plugin_modules,$<TARGET_PROPERTY:juce_plugin_modules,COMPILE_DEFINITIONS>>)
target_include_directories(juce_plugin_modules INTERFACE $<TARGET_PROPERTY:juce_plugin_modules,INCLUDE_DIRECTORIES>)

# JUCE's headers open nearly every file of ours and take most of its compile time (five of a GUI file's seven
# seconds), so each target of many files compiles them in batches that parse JUCE once (a cold `make test` builds
# three configurations). Files that include themselves for Highway's per-target code stay alone. Configure with
# -DCORVEL_UNITY_BUILD=OFF to check that each file includes what it uses.
option(CORVEL_UNITY_BUILD "Compile our own sources in batches" ON)
function(compile_in_batches)
    if(CORVEL_UNITY_BUILD)
        set_target_properties(${ARGN} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE 8)
    endif()
endfunction()

# Test files are many and alike (one suite each): batched they would need their helpers renamed apart, so instead each
# test target parses JUCE's and GoogleTest's headers once, precompiled.
function(precompile_test_headers)
    foreach(target IN LISTS ARGN)
        target_precompile_headers(${target} PRIVATE <juce_audio_processors/juce_audio_processors.h>
                                                    <juce_audio_formats/juce_audio_formats.h>
                                                    <gtest/gtest.h>)
    endforeach()
endfunction()
