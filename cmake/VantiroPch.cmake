# Precompiled headers for the targets with many sources: the standard library and JSON for the engine, Qt's
# modules for the app, and the test frameworks for the suites. Targets that compile with the same flags share one
# header (REUSE_FROM); GCC refuses a shared header built with other flags (-Winvalid-pch, an error under -Werror),
# so a wrong share fails the build instead of silently parsing everything again.
option(VANTIRO_PCH "Precompile the standard library, JSON, Qt and test framework headers" ON)

set(VANTIRO_PCH_ENGINE <algorithm> <chrono> <cstdint> <filesystem> <functional> <map> <memory> <mutex>
    <optional> <set> <string> <string_view> <unordered_map> <utility> <variant> <vector> <nlohmann/json.hpp>)
set(VANTIRO_PCH_APP ${VANTIRO_PCH_ENGINE} <QtCore> <QtGui> <QtWidgets>)
set(VANTIRO_PCH_APP_TESTS ${VANTIRO_PCH_APP} <QtTest> <gtest/gtest.h> <gmock/gmock.h>)
set(VANTIRO_PCH_ENGINE_TESTS ${VANTIRO_PCH_ENGINE} <gtest/gtest.h> <gmock/gmock.h>)

# vantiro_pch(TARGET HEADERS_VARIABLE KIND): the first target of a kind precompiles its headers; later targets of the
# same kind, which must compile with the same flags and macros, reuse them.
function(vantiro_pch target headers kind)
  if(NOT VANTIRO_PCH)
    return()
  endif()
  get_property(owner GLOBAL PROPERTY VANTIRO_PCH_OWNER_${kind})
  if(owner)
    target_precompile_headers(${target} REUSE_FROM ${owner})
  else()
    target_precompile_headers(${target} PRIVATE ${${headers}})
    set_property(GLOBAL PROPERTY VANTIRO_PCH_OWNER_${kind} ${target})
  endif()
endfunction()
