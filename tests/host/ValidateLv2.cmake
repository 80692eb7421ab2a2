# Runs lv2_validate on every Turtle file of the bundle; fails on any error it reports.
file(GLOB ttl "${BUNDLE}/*.ttl")
execute_process(COMMAND ${VALIDATE} ${ttl} RESULT_VARIABLE result OUTPUT_VARIABLE out ERROR_VARIABLE err)
string(REGEX MATCH "Found [0-9]+ errors[^\n]*" summary "${out}${err}")
file(APPEND "${REPORT}" "Lv2Bundle.PassesLv2Validate: lv2_validate: ${summary}\n")
message("${summary}")
if(NOT result EQUAL 0 OR NOT summary MATCHES "^Found 0 errors")
    message(FATAL_ERROR "lv2_validate rejected the bundle:\n${out}${err}")
endif()
