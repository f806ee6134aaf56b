# Registers the gtest suites of a test program with ctest, one test per suite
# (each suite's cases in one process), where gtest_discover_tests would make
# one per case. Included by ctest with PROGRAM and ENVIRONMENT set, and the
# time limits: SUITE_TIMEOUT seconds for a suite, SUITE_TIMEOUTS the suites
# with limits of their own (SUITE=SECONDS), both scaled by TIME_SCALE. Each
# test's environment also names its number of cases (MIRVEX_TEST_CASES),
# from which scripts/test counts the cases it ran.
math(EXPR default_timeout "${SUITE_TIMEOUT} * ${TIME_SCALE}")
if(NOT EXISTS "${PROGRAM}")
  get_filename_component(name "${PROGRAM}" NAME)
  add_test("${name}_NOT_BUILT" "${PROGRAM}")
  set_tests_properties("${name}_NOT_BUILT" PROPERTIES TIMEOUT ${default_timeout})
  return()
endif()
execute_process(COMMAND "${PROGRAM}" --gtest_list_tests OUTPUT_VARIABLE listing RESULT_VARIABLE status
                TIMEOUT 60)
if(NOT status EQUAL 0)
  get_filename_component(name "${PROGRAM}" NAME)
  add_test("${name}_LIST_FAILED" "${PROGRAM}" --gtest_list_tests)
  set_tests_properties("${name}_LIST_FAILED" PROPERTIES TIMEOUT ${default_timeout})
  return()
endif()
string(REPLACE ";" "\\;" listing "${listing}")
string(REPLACE "\n" ";" lines "${listing}")
set(suites "")
set(suite "")
foreach(line IN LISTS lines)
  if(line MATCHES "^([^ ]+)\\.( |$)")
    set(suite "${CMAKE_MATCH_1}")
    list(APPEND suites "${suite}")
    set(cases_${suite} 0)
  elseif(suite AND line MATCHES "^  [^ ]")
    math(EXPR cases_${suite} "${cases_${suite}} + 1")
  endif()
endforeach()
# A test is named by its filter, SUITE.*; a suite name that another program
# of the folder registered already gets the program's name too.
get_filename_component(program_name "${PROGRAM}" NAME)
foreach(suite IN LISTS suites)
  set(name "${suite}.*")
  list(FIND MIRVEX_REGISTERED_SUITES "${name}" found)
  if(found GREATER -1)
    set(name "${program_name}:${suite}.*")
  endif()
  list(APPEND MIRVEX_REGISTERED_SUITES "${name}")
  add_test("${name}" "${PROGRAM}" "--gtest_filter=${suite}.*")
  # Suites of many cases start first (ctest starts the costliest first), so
  # that no long suite is left running alone at the end of a parallel run.
  set(timeout ${default_timeout})
  foreach(own IN LISTS SUITE_TIMEOUTS)
    if(own MATCHES "^${suite}=([0-9]+)$")
      math(EXPR timeout "${CMAKE_MATCH_1} * ${TIME_SCALE}")
    endif()
  endforeach()
  set_tests_properties("${name}" PROPERTIES ENVIRONMENT "${ENVIRONMENT};MIRVEX_TEST_CASES=${cases_${suite}}"
                       COST "${cases_${suite}}" TIMEOUT ${timeout})
endforeach()
