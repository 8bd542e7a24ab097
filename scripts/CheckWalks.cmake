# Fails when a file of src/ outside platform/db reads a query's rows with QSqlQuery::next()
# instead of db::Avanti (platform/db/Avanti.h).
#
#     cmake -DSOURCE_DIR=<src> -P CheckWalks.cmake
#
# next() ends the rows alike whether they ran out or the server refused the fetch (a procedure's
# exception, a row another workstation holds, a lost connection), so a list, report or export read
# with it can stop early and pass for complete; db::Avanti throws the failure instead. Any call
# .next() or ->next() counts, unless the very next line checks the same receiver's lastError()
# or the file declares the receiver as a text block or an iterator (a type whose name ends in
# Iterator), which have a next() of their own. Comment lines are skipped.

# Blank lines stay list elements, so that a line's number and the line after it are right.
cmake_policy(SET CMP0007 NEW)

if(NOT SOURCE_DIR)
  message(FATAL_ERROR "SOURCE_DIR is not set")
endif()
get_filename_component(SOURCE_DIR "${SOURCE_DIR}" ABSOLUTE)
file(GLOB_RECURSE sources RELATIVE "${SOURCE_DIR}" "${SOURCE_DIR}/*.h" "${SOURCE_DIR}/*.cpp")

set(id "[A-Za-z_][A-Za-z0-9_]*")
set(violations "")
foreach(source IN LISTS sources)
  if(source MATCHES "^platform/db/")
    continue()
  endif()
  file(READ "${SOURCE_DIR}/${source}" text)
  if(NOT text MATCHES "next[ \t]*\\([ \t]*\\)")
    continue()
  endif()
  set(iterators "")
  string(REGEX MATCHALL "(QTextBlock|Iterator)[ \t>]*[&*]?[ \t]*${id}" declared "${text}")
  foreach(declaration IN LISTS declared)
    string(REGEX REPLACE "^(QTextBlock|Iterator)[ \t>]*[&*]?[ \t]*" "" name "${declaration}")
    list(APPEND iterators "${name}")
  endforeach()
  list(REMOVE_DUPLICATES iterators)
  string(JOIN "|" names ${iterators})

  # Keep the lines apart: CMake lists split on ';' except inside brackets.
  string(REPLACE ";" "," text "${text}")
  string(REPLACE "[" "<" text "${text}")
  string(REPLACE "]" ">" text "${text}")
  string(REPLACE "\n" ";" lines "${text}")
  list(LENGTH lines count)
  set(number 0)
  foreach(line IN LISTS lines)
    math(EXPR number "${number} + 1")
    if(line MATCHES "^[ \t]*(//|\\*|/\\*)")
      continue()
    endif()
    if(NOT line MATCHES "(${id})[ \t]*(\\.|->)[ \t]*next[ \t]*\\([ \t]*\\)")
      continue()
    endif()
    set(receiver "${CMAKE_MATCH_1}")
    if(names AND line MATCHES "(^|[^A-Za-z0-9_])(${names})[ \t]*(\\.|->)[ \t]*next[ \t]*\\(")
      continue()
    endif()
    if(number LESS count)
      list(GET lines ${number} following)
      if(following MATCHES "(^|[^A-Za-z0-9_])${receiver}[ \t]*(\\.|->)[ \t]*lastError[ \t]*\\(")
        continue()
      endif()
    endif()
    string(STRIP "${line}" shown)
    list(APPEND violations "${source}:${number}: ${shown}")
  endforeach()
endforeach()

if(violations)
  list(LENGTH violations count)
  string(REPLACE ";" "\n  " listed "${violations}")
  message(FATAL_ERROR
          "${count} row walk(s) on QSqlQuery::next() outside platform/db; use db::Avanti:\n  ${listed}")
endif()
message(STATUS "Every walk over a query's rows outside platform/db goes through db::Avanti.")
