# Fails when a file of src/ takes the text of a window's date field other than to read it as a date.
#
#     cmake -DSOURCE_DIR=<src> -P CheckPrintedDates.cmake
#
# A date field left empty holds just its mask's separators: its text() is "//", and a report that
# prints it shows "Dal // Al 17/12/2026". What goes into a printout, a caption or a line's text
# goes through printing::DataStampata, which gives nothing for an empty field; what is read as a
# date goes through one of the date readers. The date fields are the members given a date mask
# ("99/99/9999", "99/99/0000", the parameter dialog's DateMask) or made by printing::CampoData, by
# name across the tree (a report reads another window's fields). A read of such a name's text()
# passes when its line reads it as a date, or is one of the exceptions listed below with why
# (fields of the same name that hold no date in their own window). Comment lines are skipped.

cmake_policy(SET CMP0007 NEW)
cmake_policy(SET CMP0057 NEW)

if(NOT SOURCE_DIR)
  message(FATAL_ERROR "SOURCE_DIR is not set")
endif()
get_filename_component(SOURCE_DIR "${SOURCE_DIR}" ABSOLUTE)
file(GLOB_RECURSE sources RELATIVE "${SOURCE_DIR}" "${SOURCE_DIR}/*.cpp")

# What reads a field's text as a date (or only tests or copies it).
set(readers
    "ParseDate\\(" "DataDelCampo\\(" "CalcolaPeriodo\\(" "ControllaPeriodo\\(" "ControllaData\\("
    "LeggiData\\(" "PeriodoRegistro\\(" "fromString\\(" "non è una data valida" "setText\\([A-Za-z0-9_]+->text\\(\\)\\)"
    "->text\\(\\)\\.isEmpty\\(\\)" "qWarning\\(")
string(JOIN "|" readers_pattern ${readers})

# file|name: fields of a date field's name that, in that file's window, hold no date, or whose text
# is kept to be read as a date later.
set(exceptions
    "warehouse/RepDistribuzione.cpp|MaskEdit1" # the selection's list number
    "warehouse/RepDistribuzione.cpp|MaskEdit2" # the selection's purchase list
    "warehouse/RepListini.cpp|MaskEdit1"       # the selection's list numbers
    "warehouse/RepListini.cpp|MaskEdit2"
    "warehouse/Ordifor.cpp|MaskEdit1"          # kept as typed, read by ParseDate before the print
    "orders/Lista.cpp|MaskEdit1"               # an amount
    "orders/Rimborso.cpp|MaskEdit2"            # an amount
    "masterdata/SListini.cpp|MaskEdit1"        # a list number
    "printing/RepBorDati.cpp|MaskEdit5"        # kept as typed, read by DataDelCampo before the list
    "orders/Differita.cpp|Dal"                 # kept to tell whether the period changed
    "orders/Differita.cpp|Al"
    "service/Presenze.cpp|MaskEdit2"           # the cost, an amount
)

set(id "[A-Za-z_][A-Za-z0-9_]*")
set(names "")
foreach(source IN LISTS sources)
  file(STRINGS "${SOURCE_DIR}/${source}" lines REGEX "setInputMask|DateMask\\)|CampoData\\(")
  foreach(line IN LISTS lines)
    if(line MATCHES "(${id})->setInputMask\\(QStringLiteral\\(\"!?99/99/(9999|0000)")
      list(APPEND names "${CMAKE_MATCH_1}")
    elseif(line MATCHES "(${id})[ \t]*=[ \t]*(printing::)?(MaskEdit\\(DateMask\\)|CampoData\\()")
      list(APPEND names "${CMAKE_MATCH_1}")
    endif()
  endforeach()
endforeach()
# Members only: a local's name (data, edit) says nothing beyond its own function.
list(FILTER names INCLUDE REGEX "^[A-Z]")
list(REMOVE_DUPLICATES names)
string(JOIN "|" names_pattern ${names})

set(violations "")
foreach(source IN LISTS sources)
  file(READ "${SOURCE_DIR}/${source}" text)
  if(NOT text MATCHES "(${names_pattern})[ \t]*(->|\\.)[ \t]*text\\(\\)")
    continue()
  endif()
  string(REPLACE ";" "," text "${text}")
  string(REPLACE "[" "<" text "${text}")
  string(REPLACE "]" ">" text "${text}")
  string(REPLACE "\n" ";" lines "${text}")
  set(number 0)
  set(previous "")
  foreach(line IN LISTS lines)
    math(EXPR number "${number} + 1")
    # A statement split over two lines: the reader may stand on the line before.
    set(statement "${previous} ${line}")
    set(previous "${line}")
    if(line MATCHES "^[ \t]*(//|\\*|/\\*)")
      continue()
    endif()
    string(REGEX MATCHALL "(^|[^A-Za-z0-9_])(${names_pattern})[ \t]*(->|\\.)[ \t]*text\\(\\)" reads "${line}")
    foreach(read IN LISTS reads)
      string(REGEX REPLACE "^[^A-Za-z0-9_]*(${id}).*" "\\1" name "${read}")
      if("${source}|${name}" IN_LIST exceptions)
        continue()
      endif()
      if(statement MATCHES "${readers_pattern}")
        continue()
      endif()
      string(STRIP "${line}" shown)
      list(APPEND violations "${source}:${number}: ${shown}")
    endforeach()
  endforeach()
endforeach()

if(violations)
  list(REMOVE_DUPLICATES violations)
  list(LENGTH violations count)
  string(REPLACE ";" "\n  " listed "${violations}")
  message(FATAL_ERROR
          "${count} date field(s) whose text is taken as it stands; print it through "
          "printing::DataStampata, read it as a date, or list the field here with why:\n  ${listed}")
endif()
message(STATUS "Every date field's text is printed through printing::DataStampata or read as a date.")
