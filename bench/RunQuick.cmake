# Run by CTest (cmake -P): runs one benchmark program once at its smallest size, in a data folder
# of its own, and keeps what it printed in OUTPUT for the test run's log; fails when the program
# does.
#
# Variables: BENCH (the program), OUTPUT (the file for what it printed).

string(RANDOM LENGTH 12 token)
get_filename_component(name "${BENCH}" NAME)
get_filename_component(folder "${OUTPUT}" DIRECTORY)
set(data "${folder}/${name}-${token}")
file(MAKE_DIRECTORY "${data}")
execute_process(
  COMMAND ${CMAKE_COMMAND} -E env "XDG_DATA_HOME=${data}" QT_QPA_PLATFORM=offscreen V2K_BENCH_QUICK=1
          "${BENCH}" --benchmark_min_time=0
  OUTPUT_VARIABLE printed
  ERROR_VARIABLE printed
  RESULT_VARIABLE result)
file(REMOVE_RECURSE "${data}")
file(WRITE "${OUTPUT}" "${printed}")
if(NOT result EQUAL 0)
  message(FATAL_ERROR "${name} ended with status ${result}:\n${printed}")
endif()
