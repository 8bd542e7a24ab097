# cmake -DSQL_DIR=<folder> -DOUTPUT=<file.cpp> -P EmbedSql.cmake
#
# Writes a C++ source holding every script of the folders company, support, local and list of
# SQL_DIR (and the starting set of a new company, seed) as raw string literals, in the order of their names (see SchemaScripts.cpp). Compiling the text in, rather
# than using Qt resources, keeps it in the static library without initialisers to reference.

set(delimiter "v2k_sql")

function(embed_folder folder array result)
  file(GLOB files "${SQL_DIR}/${folder}/*.sql")
  list(SORT files)
  set(text "extern const char *const ${array}[] = {\n")
  foreach(file IN LISTS files)
    get_filename_component(name "${file}" NAME)
    file(READ "${file}" content)
    string(FIND "${content}" ")${delimiter}\"" clash)
    if(NOT clash EQUAL -1)
      message(FATAL_ERROR "${file} contains the text )${delimiter}\" and cannot be embedded")
    endif()
    string(APPEND text "    \"${name}\",\n    R\"${delimiter}(${content})${delimiter}\",\n")
  endforeach()
  string(APPEND text "    nullptr};\n")
  set(${result} "${text}" PARENT_SCOPE)
endfunction()

embed_folder(company V2kCompanySql company_text)
embed_folder(support V2kSupportSql support_text)
embed_folder(local V2kLocalSql local_text)
embed_folder(list V2kListSql list_text)
embed_folder(seed V2kSeedSql seed_text)
file(WRITE "${OUTPUT}" "// Generated from src/datamodel/sql by EmbedSql.cmake: do not edit.\n\n"
     "${company_text}\n${support_text}\n${local_text}\n${list_text}\n${seed_text}")
