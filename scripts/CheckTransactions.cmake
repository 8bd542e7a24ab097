# Fails when a file of src/ outside platform/db starts, commits or rolls back a transaction on a
# connection itself instead of through db::Transaction or the editing session.
#
#     cmake -DSOURCE_DIR=<src> -P CheckTransactions.cmake
#
# StartTransaction( and Rollback( are the connection's own; Commit( also belongs to the guard
# and to the data-aware controls, so it counts when its receiver is a connection: a name the file
# declares as a db::Database (reference, pointer or member, or an auto taken from one), or an
# expression ending in Database<n>, GetDatabase() or Connection(). Comment lines are skipped.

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
  if(NOT text MATCHES "(StartTransaction|Commit|Rollback)")
    continue()
  endif()
  # Names of connections in this file and in its header (members).
  set(declarations "${text}")
  string(REGEX REPLACE "\\.cpp$" ".h" header "${source}")
  if(NOT header STREQUAL source AND EXISTS "${SOURCE_DIR}/${header}")
    file(READ "${SOURCE_DIR}/${header}" header_text)
    string(APPEND declarations "\n${header_text}")
  endif()
  set(connections "")
  string(REGEX MATCHALL "Database[ \t]*[&*][ \t]*${id}" declared "${declarations}")
  foreach(declaration IN LISTS declared)
    string(REGEX REPLACE "^Database[ \t]*[&*][ \t]*" "" name "${declaration}")
    list(APPEND connections "${name}")
  endforeach()
  string(REGEX MATCHALL "auto[ \t]*[&*]?[ \t]*${id}[ \t]*=[^;]*(Database[0-9]*|GetDatabase\\(\\)|Connection\\(\\))[ \t]*;"
         taken "${declarations}")
  foreach(declaration IN LISTS taken)
    string(REGEX REPLACE "^auto[ \t]*[&*]?[ \t]*(${id}).*" "\\1" name "${declaration}")
    list(APPEND connections "${name}")
  endforeach()
  list(REMOVE_DUPLICATES connections)
  string(JOIN "|" names ${connections})

  # Keep the lines apart: CMake lists split on ';' except inside brackets.
  string(REPLACE ";" "," text "${text}")
  string(REPLACE "[" "<" text "${text}")
  string(REPLACE "]" ">" text "${text}")
  string(REPLACE "\n" ";" lines "${text}")
  set(number 0)
  foreach(line IN LISTS lines)
    math(EXPR number "${number} + 1")
    if(line MATCHES "^[ \t]*(//|\\*|/\\*)")
      continue()
    endif()
    set(bad FALSE)
    if(line MATCHES "(\\.|->)[ \t]*(StartTransaction|Rollback)[ \t]*\\(")
      set(bad TRUE)
    elseif(line MATCHES "(Database[0-9]*|GetDatabase\\(\\)|Connection\\(\\))[ \t]*(\\.|->)[ \t]*Commit[ \t]*\\(")
      set(bad TRUE)
    elseif(names AND line MATCHES "(^|[^A-Za-z0-9_])(${names})[ \t]*(\\.|->)[ \t]*Commit[ \t]*\\(")
      set(bad TRUE)
    endif()
    if(bad)
      string(STRIP "${line}" shown)
      list(APPEND violations "${source}:${number}: ${shown}")
    endif()
  endforeach()
endforeach()

if(violations)
  list(LENGTH violations count)
  string(REPLACE ";" "\n  " listed "${violations}")
  message(FATAL_ERROR
          "${count} transaction call(s) outside platform/db; use db::Transaction or the editing session:\n  ${listed}")
endif()
message(STATUS "No transaction is started, committed or rolled back outside platform/db.")
