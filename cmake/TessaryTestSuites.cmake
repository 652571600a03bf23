# tessary_discover_suites(<target> [PER_TEST] [PER_TEST_SUITES <suite>…] [ENVIRONMENT <var=value>…]
# [RESOURCE_GROUPS <groups>] [COST <n>]): one CTest test per GoogleTest suite of <target> (per test with
# PER_TEST, and for the suites named in PER_TEST_SUITES, whose tests need a process each), found when
# CTest runs (as gtest_discover_tests' PRE_TEST mode finds tests). A suite runs its tests in one process: a test program's start costs about half a
# second under the sanitizers, and a process per test spent more time starting than testing. A suite name
# that another program already gave CTest is suffixed with "@<target>".
set(TESSARY_SUITES_SCRIPT "${CMAKE_CURRENT_LIST_DIR}/TessaryTestSuitesAdd.cmake")

function(tessary_discover_suites target)
  cmake_parse_arguments(D "PER_TEST" "RESOURCE_GROUPS;COST" "ENVIRONMENT;PER_TEST_SUITES" ${ARGN})
  set(properties "")
  if(D_ENVIRONMENT)
    list(JOIN D_ENVIRONMENT ";" environment)
    string(APPEND properties " ENVIRONMENT [==[${environment}]==]")
  endif()
  if(D_RESOURCE_GROUPS)
    string(APPEND properties " RESOURCE_GROUPS [==[${D_RESOURCE_GROUPS}]==]")
  endif()
  if(D_COST)
    string(APPEND properties " COST ${D_COST}")
  endif()
  set(ctest_file "${CMAKE_CURRENT_BINARY_DIR}/${target}_suites.cmake")
  file(GENERATE OUTPUT "${ctest_file}" CONTENT
"set(TESSARY_SUITES_TARGET [==[${target}]==])
set(TESSARY_SUITES_EXECUTABLE [==[$<TARGET_FILE:${target}>]==])
set(TESSARY_SUITES_WORKING_DIR [==[${CMAKE_CURRENT_BINARY_DIR}]==])
set(TESSARY_SUITES_CMAKE [==[${CMAKE_COMMAND}]==])
set(TESSARY_SUITES_PER_TEST ${D_PER_TEST})
set(TESSARY_SUITES_PER_TEST_SUITES [==[${D_PER_TEST_SUITES}]==])
macro(tessary_suite_properties name)
  set_tests_properties(\"\${name}\" PROPERTIES${properties})
endmacro()
include([==[${TESSARY_SUITES_SCRIPT}]==])
")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES "${ctest_file}")
endfunction()
