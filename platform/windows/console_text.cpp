#include "platform/console_text.h"

// windows.h first: shellapi.h stands on its definitions.
// clang-format off
#include <windows.h>
#include <shellapi.h>
// clang-format on
#include <fcntl.h>
#include <io.h>

#include <cstdio>

#include "platform/windows/wide_text.h"

namespace ws {

// main's argv is in the ANSI code page, which cannot hold every file name or
// password: the arguments are read again from the wide command line.
ConsoleText::ConsoleText(int argc, char** argv) {
  int nWide = 0;
  if (LPWSTR* pWide = CommandLineToArgvW(GetCommandLineW(), &nWide)) {
    for (int i = 0; i < nWide; ++i)
      aArguments.push_back(utf8FromWide(pWide[i]));
    LocalFree(pWide);
  } else {
    aArguments.assign(argv, argv + argc);
  }
  for (std::string& cArgument : aArguments)
    aPointers.push_back(cArgument.data());
  aPointers.push_back(nullptr);
  // Output is UTF-8 bytes with plain line ends, as on Linux: a reply
  // printed to a file is the same file on both systems.
  _setmode(_fileno(stdin), _O_BINARY);
  _setmode(_fileno(stdout), _O_BINARY);
  _setmode(_fileno(stderr), _O_BINARY);
  SetConsoleOutputCP(CP_UTF8);
}

}  // namespace ws
