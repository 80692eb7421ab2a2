# JUCE's window module is compiled from a copy with cmake/patches/juce-file-drops.patch applied: as packaged, its X11
# drop target offers a drop for every file dragged over a window, and loses track of the pointer after a drop that no
# component took. The copy is made again whenever the patch or JUCE's folder changes.
set(CORVEL_JUCE_PATCH ${CMAKE_CURRENT_LIST_DIR}/patches/juce-file-drops.patch)
set(CORVEL_PATCHED_GUI_BASICS ${CMAKE_BINARY_DIR}/juce-patched/juce_gui_basics)
set_property(DIRECTORY ${PROJECT_SOURCE_DIR} APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${CORVEL_JUCE_PATCH})

file(SHA256 ${CORVEL_JUCE_PATCH} patch_hash)
set(patch_stamp "${JUCE_MODULES_DIR} ${patch_hash}")
set(applied_stamp "")
if(EXISTS ${CORVEL_PATCHED_GUI_BASICS}/.corvel-patch)
    file(READ ${CORVEL_PATCHED_GUI_BASICS}/.corvel-patch applied_stamp)
endif()

if(NOT applied_stamp STREQUAL patch_stamp)
    find_program(CORVEL_PATCH_PROGRAM patch REQUIRED)
    file(REMOVE_RECURSE ${CORVEL_PATCHED_GUI_BASICS})
    file(COPY ${JUCE_MODULES_DIR}/juce_gui_basics DESTINATION ${CMAKE_BINARY_DIR}/juce-patched)
    execute_process(COMMAND ${CORVEL_PATCH_PROGRAM} -p1 --quiet -d ${CORVEL_PATCHED_GUI_BASICS} -i ${CORVEL_JUCE_PATCH}
                    RESULT_VARIABLE patch_result)
    if(NOT patch_result EQUAL 0)
        message(FATAL_ERROR "${CORVEL_JUCE_PATCH} does not apply to ${JUCE_MODULES_DIR}/juce_gui_basics")
    endif()
    file(WRITE ${CORVEL_PATCHED_GUI_BASICS}/.corvel-patch "${patch_stamp}")
endif()

get_target_property(gui_basics_sources juce_gui_basics INTERFACE_SOURCES)
list(TRANSFORM gui_basics_sources REPLACE "^${JUCE_MODULES_DIR}/juce_gui_basics/" "${CORVEL_PATCHED_GUI_BASICS}/")
set_target_properties(juce_gui_basics PROPERTIES INTERFACE_SOURCES "${gui_basics_sources}")
