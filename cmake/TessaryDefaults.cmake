# Build settings shared by every target of ours.

find_program(CCACHE_PROGRAM ccache)
if(CCACHE_PROGRAM)
  set(CMAKE_CXX_COMPILER_LAUNCHER "${CCACHE_PROGRAM}")
endif()

if(TESSARY_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  # Clang checks stack use after return through a fake stack on every call, which cost the tests a fifth of
  # their time; GCC's default leaves it off as well. A use after a scope ends is still caught.
  add_compile_options($<$<CXX_COMPILER_ID:Clang>:-fsanitize-address-use-after-return=never>)
  add_link_options(-fsanitize=address,undefined)
  # Line tables are all a sanitizer's report needs; full debug information made each build folder
  # several times larger and every link slower. TESSARY_FULL_DEBUG_INFO=ON keeps it for a debugger.
  option(TESSARY_FULL_DEBUG_INFO "Full debug information in sanitized builds" OFF)
  if(NOT TESSARY_FULL_DEBUG_INFO)
    add_compile_options(-g1)
  endif()
  # A test program links a few functions of most of the libraries' batches: a section per function and
  # the linker's garbage collection keep only what is reached, so programs are smaller, link and start faster.
  add_compile_options(-ffunction-sections -fdata-sections)
  add_link_options(LINKER:--gc-sections)
endif()
# lld links the many large test programs several times faster than the default linker. From lld 15
# on it also packs the relative relocations (RELR, which the C library reads since 2.36): the
# application's relocation table shrinks by some 400 KB that every start reads in full. GCC finds the
# linker by the name "ld.lld" in its -B folders, so the versioned one is linked there under that name.
find_program(TESSARY_LLD NAMES ld.lld-16 ld.lld)
if(TESSARY_LLD)
  add_link_options(-fuse-ld=lld)
  execute_process(COMMAND "${TESSARY_LLD}" --version OUTPUT_VARIABLE TESSARY_LLD_VERSION)
  if(TESSARY_LLD_VERSION MATCHES "LLD ([0-9]+)" AND CMAKE_MATCH_1 GREATER_EQUAL 15)
    file(MAKE_DIRECTORY "${CMAKE_BINARY_DIR}/linker")
    file(CREATE_LINK "${TESSARY_LLD}" "${CMAKE_BINARY_DIR}/linker/ld.lld" SYMBOLIC)
    add_link_options("-B${CMAKE_BINARY_DIR}/linker/" LINKER:-z,pack-relative-relocs)
  endif()
endif()
# Optimised builds give each function a section of its own, so that the linker can put the code that
# runs before the first window together (tessary_startup_order) and the rest stays unmapped.
add_compile_options($<$<CONFIG:Release,RelWithDebInfo,MinSizeRel>:-ffunction-sections>)

# tessary_startup_order(<target> <file>): an optimised <target> lays out the functions <file> names (one
# symbol a line, in the order they first run) at the start of its code. A name that no longer exists is
# skipped, so a stale list costs pages, never a failed build. scripts/startup-order.sh makes the list.
function(tessary_startup_order target file)
  if(TESSARY_LLD)
    target_link_options(${target} PRIVATE
      $<$<CONFIG:Release,RelWithDebInfo,MinSizeRel>:LINKER:--symbol-ordering-file=${file},--no-warn-symbol-ordering>)
    set_property(TARGET ${target} APPEND PROPERTY LINK_DEPENDS ${file})
  endif()
endfunction()
# The same predefined macros in every target (-pthread defines _REENTRANT), so that all of them can
# share one precompiled header.
add_compile_options(-pthread)
add_link_options(-pthread)
# GCC collects its garbage from 128 MB of heap on, and a test's or a client's batch allocates several
# gigabytes: about a tenth of its time went to collections. From 768 MB on, a batch takes some 10 %
# more memory at its peak (about 2 GB for the largest) and that much less time.
add_compile_options($<$<CXX_COMPILER_ID:GNU>:--param=ggc-min-heapsize=786432>)

option(TESSARY_UNITY_BUILD "Compile each target's sources in batches" ON)
set(TESSARY_UNITY_BATCH 8 CACHE STRING "Sources in one batch of the unity build")

# Qt headers every target includes; compiled once for all of them (TessaryPrecompiled).
set(TESSARY_PCH_HEADERS
  <QtCore/QByteArray>
  <QtCore/QDateTime>
  <QtCore/QJsonArray>
  <QtCore/QJsonDocument>
  <QtCore/QJsonObject>
  <QtCore/QJsonValue>
  <QtCore/QObject>
  <QtCore/QString>
  <QtCore/QUrl>
  <QtCore/QUuid>
  <optional>
  <tuple>
  <vector>
)

# With Qt's widgets and painter for the screens' targets, and with the test framework on top for the
# tests: most of a screen's or a test's batch was parsing these again.
set(TESSARY_PCH_WIDGETS_HEADERS
  <QtGui/QColor>
  <QtGui/QFont>
  <QtGui/QPainter>
  <QtGui/QPainterPath>
  <QtWidgets/QApplication>
  <QtWidgets/QBoxLayout>
  <QtWidgets/QLabel>
  <QtWidgets/QPushButton>
  <QtWidgets/QScrollArea>
  <QtWidgets/QWidget>
)
set(TESSARY_PCH_TESTS_HEADERS
  <gtest/gtest.h>
  <gmock/gmock.h>
)

# The shared precompiled header of a kind ("", "Widgets" or "Tests"): made once, reused by every
# target of that kind.
function(tessary_precompiled kind)
  set(pch TessaryPrecompiled${kind})
  if(TARGET ${pch})
    return()
  endif()
  set(headers ${TESSARY_PCH_HEADERS})
  set(links Qt6::Core)
  if(kind STREQUAL "Widgets" OR kind STREQUAL "Tests")
    list(APPEND headers ${TESSARY_PCH_WIDGETS_HEADERS})
    list(APPEND links Qt6::Widgets)
  endif()
  if(kind STREQUAL "Tests")
    list(APPEND headers ${TESSARY_PCH_TESTS_HEADERS})
    list(APPEND links GTest::gtest GTest::gmock)
  endif()
  add_library(${pch} OBJECT ${PROJECT_SOURCE_DIR}/cmake/empty.cpp)
  target_link_libraries(${pch} PRIVATE ${links})
  target_precompile_headers(${pch} PRIVATE ${headers})
endfunction()

# The warnings and the precompiled Qt headers (warnings stop a build only where CMAKE_COMPILE_WARNING_AS_ERROR
# asks: the test command and CI, never a user's build). A target sees no header of ours by default:
# it sees what the targets it links expose (tessary_expose), so a wrong include fails to build.
# NO_PRECOMPILED: for a target built with other options (optimised, unsanitized), which the shared
# header would not fit. PRECOMPILED Widgets or Tests: the larger header of a screen's target (one that
# links Qt Widgets) or of a test program.
function(tessary_target target)
  cmake_parse_arguments(T "NO_PRECOMPILED" "PRECOMPILED" "" ${ARGN})
  # Designated initializers leave the other members at their defaults on purpose. In a batch, GCC takes
  # types of one file's unnamed namespace for another file's (coroutine frames) and warns.
  # Clang's -Wall also warns of a member function that hides a base's virtual of the same name (a
  # record's event() beside QObject::event): GCC's does not, and both compilers keep one set of warnings.
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wno-missing-field-initializers
    $<$<CXX_COMPILER_ID:GNU>:-Wno-subobject-linkage> $<$<CXX_COMPILER_ID:Clang>:-Wno-overloaded-virtual>)
  # One precompiled header of each kind for every target: compiled once rather than once per target,
  # each copy being hundreds of megabytes.
  if(NOT T_NO_PRECOMPILED)
    tessary_precompiled("${T_PRECOMPILED}")
    target_precompile_headers(${target} REUSE_FROM TessaryPrecompiled${T_PRECOMPILED})
  endif()
  # Sources are compiled in batches: most of a file's cost is parsing the same Qt headers again.
  set_target_properties(${target} PROPERTIES UNITY_BUILD ${TESSARY_UNITY_BUILD} UNITY_BUILD_BATCH_SIZE ${TESSARY_UNITY_BATCH})
endfunction()

# tessary_expose(<target> <scope> <folder>…): makes "<folder>/…" includable by the target and, with
# PUBLIC or INTERFACE, by whoever links it. Each folder is linked into a tree of the target's own, so
# exposing one folder never exposes its neighbours.
function(tessary_expose target scope)
  set(root ${PROJECT_BINARY_DIR}/include/${target})
  foreach(folder ${ARGN})
    set(link ${root}/${folder})
    if(NOT EXISTS ${link})
      get_filename_component(parent ${link} DIRECTORY)
      file(MAKE_DIRECTORY ${parent})
      file(CREATE_LINK ${PROJECT_SOURCE_DIR}/${folder} ${link} SYMBOLIC)
    endif()
  endforeach()
  target_include_directories(${target} ${scope} ${root})
endfunction()

# tessary_log_category(<target> <Name> <category>): generates "<header dir>/<Name>Log.h" declaring
# tessary::lc<Name> for the category, visible to the target alone.
function(tessary_log_category target header_dir name category)
  set(dir ${PROJECT_BINARY_DIR}/generated/${target})
  set(header ${dir}/${header_dir}/${name}Log.h)
  set(source ${dir}/${name}Log.cpp)
  file(CONFIGURE OUTPUT ${header} CONTENT "#pragma once\n\n#include <QLoggingCategory>\n\nnamespace tessary {\n// Console lines of this area (\"${category}\"); never shown to the user.\nQ_DECLARE_LOGGING_CATEGORY(lc${name})\n}\n")
  file(CONFIGURE OUTPUT ${source} CONTENT "#include \"${header_dir}/${name}Log.h\"\n\nnamespace tessary {\nQ_LOGGING_CATEGORY(lc${name}, \"${category}\")\n}\n")
  target_sources(${target} PRIVATE ${source})
  target_include_directories(${target} PRIVATE ${dir})
endfunction()


include(${CMAKE_CURRENT_LIST_DIR}/TessaryCheckUi.cmake)
