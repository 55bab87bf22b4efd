# Cross-builds 64-bit Windows programs with Debian's mingw-w64 (the posix
# thread model, which std::thread and std::mutex need). Programs link the
# compiler's own runtime statically, so the .exe files need no DLL beside them.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(CMAKE_C_COMPILER x86_64-w64-mingw32-gcc-posix)
set(CMAKE_CXX_COMPILER x86_64-w64-mingw32-g++-posix)
set(CMAKE_RC_COMPILER x86_64-w64-mingw32-windres)
set(CMAKE_FIND_ROOT_PATH /usr/x86_64-w64-mingw32)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")
# Tests and tools run through Wine on the build machine.
set(CMAKE_CROSSCOMPILING_EMULATOR wine)
# Libraries built for Windows from Debian's sources (libcurl) live in a
# folder of the build, named by scripts/build-windows.
if(WSCHECK_WINDOWS_DEPS)
  list(APPEND CMAKE_FIND_ROOT_PATH ${WSCHECK_WINDOWS_DEPS})
endif()
