# Run once a test program is linked (cmake -P): lists its test cases and writes the CTest file
# that registers one test per test suite, so that each suite starts Qt and attaches its company
# once. Suites matching ISOLATED keep one test per case: they start programs, X servers or
# workers of their own, and a case that hangs or crashes there must not take its neighbours.
#
# Variables: EXECUTABLE, OUTPUT, ISOLATED (regular expression on suite names, may be empty).

execute_process(
  COMMAND ${CMAKE_COMMAND} -E env QT_QPA_PLATFORM=offscreen LC_ALL=C.UTF-8 "${EXECUTABLE}" --gtest_list_tests
  OUTPUT_VARIABLE listing
  RESULT_VARIABLE result
  TIMEOUT 60)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "${EXECUTABLE} --gtest_list_tests failed (${result}):\n${listing}")
endif()

set(environment "QT_QPA_PLATFORM=offscreen;LC_ALL=C.UTF-8")
# Parameterised suites and cases carry a comment after "  # " that may hold any character.
string(REGEX REPLACE "  # [^\n]*" "" listing "${listing}")
set(script "")
set(suite "")
string(REPLACE "\n" ";" lines "${listing}")
foreach(line IN LISTS lines)
  if(line MATCHES "^([^ ].*)\\.$")
    set(suite "${CMAKE_MATCH_1}")
    set(isolated FALSE)
    if(ISOLATED AND suite MATCHES "${ISOLATED}")
      set(isolated TRUE)
    endif()
    if(NOT isolated AND NOT suite MATCHES "^DISABLED_")
      # The whole suite fails when one case fails; --output-on-failure then shows gtest's
      # "[  FAILED  ] Suite.Case" lines. A skipped case does not mark the suite skipped.
      string(APPEND script "add_test([=[${suite}]=] [==[${EXECUTABLE}]==] [==[--gtest_filter=${suite}.*]==])\n"
             "set_tests_properties([=[${suite}]=] PROPERTIES ENVIRONMENT [==[${environment}]==])\n")
    endif()
  elseif(line MATCHES "^  ([^ ]+)$" AND isolated)
    set(case "${CMAKE_MATCH_1}")
    if(NOT case MATCHES "^DISABLED_")
      set(name "${suite}.${case}")
      string(APPEND script "add_test([=[${name}]=] [==[${EXECUTABLE}]==] [==[--gtest_filter=${name}]==])\n"
             "set_tests_properties([=[${name}]=] PROPERTIES ENVIRONMENT [==[${environment}]==] "
             "SKIP_REGULAR_EXPRESSION [==[\\[  SKIPPED \\]]==])\n")
    endif()
  endif()
endforeach()

file(WRITE "${OUTPUT}" "${script}")
