# Build settings shared by every target of ours.

find_program(CCACHE_PROGRAM ccache)
if(CCACHE_PROGRAM)
  set(CMAKE_CXX_COMPILER_LAUNCHER "${CCACHE_PROGRAM}")
endif()

if(TESSARY_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  add_link_options(-fsanitize=address,undefined)
endif()

# Qt headers every target includes; compiled once per target.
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

# Warnings as errors, the shared include root and the precompiled Qt headers.
function(tessary_target target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Werror -Wno-missing-field-initializers)
  # Designated initializers leave the other members at their defaults on purpose.
  target_include_directories(${target} PUBLIC ${PROJECT_SOURCE_DIR})
  target_precompile_headers(${target} PRIVATE ${TESSARY_PCH_HEADERS})
endfunction()
