# Registers the gtest suites of a test program with ctest, one test per suite
# (each suite's cases in one process), where gtest_discover_tests would make
# one per case. Included by ctest with PROGRAM and ENVIRONMENT set. Each
# test's environment also names its number of cases (MIRVEX_TEST_CASES),
# from which scripts/test counts the cases it ran.
if(NOT EXISTS "${PROGRAM}")
  get_filename_component(name "${PROGRAM}" NAME)
  add_test("${name}_NOT_BUILT" "${PROGRAM}")
  return()
endif()
execute_process(COMMAND "${PROGRAM}" --gtest_list_tests OUTPUT_VARIABLE listing RESULT_VARIABLE status
                TIMEOUT 60)
if(NOT status EQUAL 0)
  get_filename_component(name "${PROGRAM}" NAME)
  add_test("${name}_LIST_FAILED" "${PROGRAM}" --gtest_list_tests)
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
  set_tests_properties("${name}" PROPERTIES ENVIRONMENT "${ENVIRONMENT};MIRVEX_TEST_CASES=${cases_${suite}}"
                       COST "${cases_${suite}}")
endforeach()
