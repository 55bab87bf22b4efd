# The Windows build: values/, json/, runtime/, the Windows side of platform/,
# the transport policy of net/, the settings and service request of app/,
# the late-bound caller of automation/, wsdecode and wsdiag, with the values, JSON
# and runtime tests, the differential test's driver of the system's request
# object and a POST through libcurl for Windows.
# Each folder's CMakeLists.txt chooses its Windows sources (the folder's
# windows/ subfolder) when WIN32 is set; the rest of the tree needs Qt Widgets,
# which is not built for Windows here.

# GoogleTest from Debian's source package, built with the cross compiler.
set(WSCHECK_GTEST_SOURCE /usr/src/googletest CACHE PATH "GoogleTest's source tree")

# Header-only libraries (fast_float, nlohmann/json) and libcurl come from a
# folder of the build that scripts/build-windows fills from Debian's packages.
include_directories(SYSTEM ${WSCHECK_WINDOWS_DEPS}/include)

# mingw-w64's time.h gives the reentrant localtime_r and gmtime_r that the
# date code uses, on top of the C runtime's localtime_s, only when asked.
add_compile_definitions(_POSIX_THREAD_SAFE_FUNCTIONS)

add_subdirectory(values)
add_subdirectory(json)
add_subdirectory(runtime)
add_subdirectory(platform)
add_subdirectory(net)
add_subdirectory(errors)
add_subdirectory(app)
add_subdirectory(automation)
add_subdirectory(tools)

if(WSCHECK_BUILD_TESTS)
  enable_testing()
  set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
  add_subdirectory(${WSCHECK_GTEST_SOURCE} ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)
  # The test folders need only the support libraries that build without Qt.
  add_library(wscheck_test_json STATIC tests/support/plain_json.cpp
                                       tests/support/json_reply_generator.cpp)
  target_include_directories(wscheck_test_json PUBLIC ${PROJECT_SOURCE_DIR})
  target_link_libraries(wscheck_test_json PUBLIC wscheck_values)
  wscheck_set_warnings(wscheck_test_json)
  add_library(wscheck_test_replies STATIC testing/hostile_replies.cpp)
  target_include_directories(wscheck_test_replies PUBLIC ${PROJECT_SOURCE_DIR})
  target_link_libraries(wscheck_test_replies PUBLIC wscheck_json)
  wscheck_set_warnings(wscheck_test_replies)
  add_subdirectory(tests/values)
  add_subdirectory(tests/json)
  add_subdirectory(tests/runtime)
  add_subdirectory(tests/platform/windows)
  # The system's request object, driven as ours is, for the differential test
  # that the Linux build runs (tests/automation).
  add_executable(xhr_exchange tests/automation/windows/xhr_exchange.cpp)
  target_link_libraries(xhr_exchange PRIVATE wscheck_automation wscheck_platform)
  wscheck_set_warnings(xhr_exchange)
  # wsdiag with localhost as its probe host, so that a test's run looks up no
  # name beyond this machine (tests/tools/wsdiag_windows_test.cpp).
  add_executable(wsdiag_loopback tools/wsdiag.cpp)
  target_link_libraries(wsdiag_loopback PRIVATE wscheck_diagnosis)
  wscheck_build_constants(wsdiag_loopback ENDPOINT https://localhost:8443/factura/ws_msvc.php
                          PROBE_HOST localhost)
  wscheck_set_warnings(wsdiag_loopback)
  # libcurl for Windows (Schannel, static) against the loopback service.
  find_package(CURL CONFIG REQUIRED)
  add_executable(curl_post tests/net/windows/curl_post.cpp)
  target_link_libraries(curl_post PRIVATE CURL::libcurl wscheck_platform)
  wscheck_set_warnings(curl_post)
endif()
