# Every source folder is one object library built with the same flags and the same
# precompiled Qt headers; all of them link into the static library `varnetica`.

set(V2K_WARNINGS -Wall -Wextra)

add_library(v2k_common INTERFACE)
target_compile_options(v2k_common INTERFACE ${V2K_WARNINGS})
target_compile_definitions(v2k_common INTERFACE QT_USE_QSTRINGBUILDER)
target_include_directories(v2k_common INTERFACE ${PROJECT_SOURCE_DIR}/src)
target_link_libraries(v2k_common INTERFACE
  Qt6::Core Qt6::Gui Qt6::Widgets Qt6::Sql Qt6::PrintSupport
  PkgConfig::SODIUM fbclient::fbclient)

# The precompiled header is built once and reused by every folder.
add_library(v2k_pch OBJECT ${PROJECT_SOURCE_DIR}/cmake/pch.cpp)
target_link_libraries(v2k_pch PUBLIC v2k_common)
target_precompile_headers(v2k_pch PRIVATE
  <QtCore/QString> <QtCore/QStringList> <QtCore/QVariant> <QtCore/QDate>
  <QtCore/QDateTime> <QtCore/QList> <QtCore/QHash> <QtCore/QObject>
  <QtWidgets/QWidget> <functional> <memory> <optional> <vector> <stdexcept>)

set_property(GLOBAL PROPERTY V2K_FOLDER_LIBS "")

# v2k_folder(<name> [LIBS <extra link libraries>]): the folder's sources as one object library.
function(v2k_folder name)
  cmake_parse_arguments(ARG "" "" "LIBS" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
  if(NOT sources)
    return()
  endif()
  add_library(${name} OBJECT ${sources})
  target_link_libraries(${name} PUBLIC v2k_common ${ARG_LIBS})
  target_precompile_headers(${name} REUSE_FROM v2k_pch)
  set_property(GLOBAL APPEND PROPERTY V2K_FOLDER_LIBS ${name})
endfunction()
