# Shared target helpers: every folder is one static library, every test folder
# one test executable, all built with the same warnings.

# Warnings stop the build for developers and in CI (scripts/build turns this
# on), not for everyone who builds: another compiler release may warn where
# this one does not.
option(WSCHECK_WERROR "Treat compiler warnings as errors" OFF)

function(wscheck_set_warnings target)
  if(WSCHECK_WERROR)
    target_compile_options(${target} PRIVATE -Wall -Wextra -Werror)
  else()
    target_compile_options(${target} PRIVATE -Wall -Wextra)
  endif()
  # GCC 12 at -O3 reports overlapping copies inside std::string's own
  # inlined code that cannot happen (a known false positive of that
  # release's -Wrestrict); later releases do not.
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND CMAKE_CXX_COMPILER_VERSION VERSION_LESS 13)
    target_compile_options(${target} PRIVATE -Wno-restrict)
  endif()
endfunction()

# wscheck_add_library(NAME [PUBLIC lib...] [PRIVATE lib...] [EXCLUDE file...])
# builds the folder's *.cpp files (less EXCLUDE) into the static library
# wscheck_NAME. PUBLIC names what the folder's headers include, so its users
# get it too; PRIVATE what only its sources use. Its users include its
# headers by their path from the project root ("values/value.h").
function(wscheck_add_library name)
  cmake_parse_arguments(ARG "" "" "PUBLIC;PRIVATE;EXCLUDE" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  file(GLOB headers CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
  foreach(excluded IN LISTS ARG_EXCLUDE)
    list(REMOVE_ITEM sources ${CMAKE_CURRENT_SOURCE_DIR}/${excluded})
  endforeach()
  set(target wscheck_${name})
  add_library(${target} STATIC ${sources} ${headers})
  target_include_directories(${target} PUBLIC ${PROJECT_SOURCE_DIR})
  target_link_libraries(${target} PUBLIC ${ARG_PUBLIC} PRIVATE ${ARG_PRIVATE})
  wscheck_set_warnings(${target})
endfunction()

# wscheck_add_test(NAME [DEPS lib...] [QT] [TIMEOUT s]) builds the folder's
# *.cpp files into the test executable NAME_tests and registers each test case
# with CTest. QT gives the executable a main that opens an offscreen
# QApplication before the tests run.
function(wscheck_add_test name)
  cmake_parse_arguments(ARG "QT" "TIMEOUT" "DEPS" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  set(exe ${name}_tests)
  add_executable(${exe} ${sources})
  wscheck_set_warnings(${exe})
  target_link_libraries(${exe} PRIVATE ${ARG_DEPS} GTest::gmock)
  if(ARG_QT)
    target_link_libraries(${exe} PRIVATE wscheck_test_qt_main)
  else()
    target_link_libraries(${exe} PRIVATE GTest::gtest_main)
  endif()
  if(NOT ARG_TIMEOUT)
    set(ARG_TIMEOUT 120)
  endif()
  if(CMAKE_CROSSCOMPILING)
    # Under an emulator each process start costs about a second: one entry
    # runs all the executable's cases in one process, with the time of all.
    add_test(NAME ${exe} COMMAND ${exe})
    math(EXPR nTimeout "${ARG_TIMEOUT} * 5")
    set_tests_properties(${exe} PROPERTIES TIMEOUT ${nTimeout})
  else()
    gtest_discover_tests(${exe}
      DISCOVERY_TIMEOUT 60
      PROPERTIES TIMEOUT ${ARG_TIMEOUT} ENVIRONMENT "QT_QPA_PLATFORM=offscreen")
  endif()
endfunction()
