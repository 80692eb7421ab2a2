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
