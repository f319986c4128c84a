# Configures tests/cmake/consumer against the source tree and checks that the
# consumer's own sources are compiled as C++20 although it never asked for it.
# Usage: cmake -DSOURCE_DIR=... -DWORK_DIR=... -DGENERATOR=... -P this file
file(REMOVE_RECURSE ${WORK_DIR})
execute_process(
    COMMAND ${CMAKE_COMMAND} -S ${SOURCE_DIR}/tests/cmake/consumer -B ${WORK_DIR} -G ${GENERATOR}
            -DSALDINO_SOURCE_DIR=${SOURCE_DIR}
    RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
if(NOT result EQUAL 0)
    message(FATAL_ERROR "configuring the consumer failed:\n${output}")
endif()
file(READ ${WORK_DIR}/compile_commands.json commands)
string(JSON count LENGTH "${commands}")
math(EXPR last "${count} - 1")
set(checked 0)
foreach(i RANGE ${last})
    string(JSON file GET "${commands}" ${i} file)
    string(JSON command GET "${commands}" ${i} command)
    if(file MATCHES "consumer\\.cpp$")
        math(EXPR checked "${checked} + 1")
        if(NOT command MATCHES "-std=(c|gnu)\\+\\+(20|2a)")
            message(FATAL_ERROR "consumer compiled without C++20: ${command}")
        endif()
    endif()
endforeach()
if(NOT checked EQUAL 2)
    message(FATAL_ERROR "expected two consumer compile commands, found ${checked}")
endif()
file(REMOVE_RECURSE ${WORK_DIR})
