# What an LV2 host reads of the plug-in through lilv, with the LV2 core bundle that names the classes: its class
# (a reverb, as its VST3 category says) and its author, with no e-mail address rather than a made-up one.
execute_process(COMMAND ${CMAKE_COMMAND} -E env LV2_PATH=${BUNDLE_PARENT}:/usr/lib/lv2 LANG=C LC_ALL=C ${LV2INFO} ${URI}
                RESULT_VARIABLE result OUTPUT_VARIABLE out ERROR_VARIABLE err)
string(REGEX MATCH "Class: +[^\n]*" class "${out}")
string(REGEX MATCH "Author: +[^\n]*" author "${out}")
file(APPEND "${REPORT}" "Lv2Bundle.ClassAndAuthor: lv2info: ${class}; ${author}\n")
if(NOT result EQUAL 0 OR NOT class MATCHES "Class: +Reverb Plugin$" OR NOT author MATCHES "Author: +Nuvara$" OR out MATCHES "Author Email")
    message(FATAL_ERROR "lv2info shows the wrong class or author:\n${out}${err}")
endif()
