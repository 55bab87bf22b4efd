// wshold NAME: holds the named guard NAME until it is ended (Ctrl+C, kill or
// a hang-up), the way another program holding the guard would. While it
// holds WSCHECK, wscheck ends right after its instance check with exit code
// 0; an administrator uses it to keep the program from starting during
// maintenance. The guard goes with the process, however it ends.
//
// Prints "holding NAME" once the guard is held. Exit codes: 0 after being
// ended by a signal, 1 when the guard cannot be held, 64 on a wrong command
// line.

#include <signal.h>

#include <cerrno>
#include <cstdio>
#include <string>
#include <string_view>
#include <system_error>

#include "platform/named_guard.h"
#include "platform/program_command_line.h"

namespace {

constexpr std::string_view kHelp =
    "Usage: wshold NAME\n"
    "\n"
    "Holds the named guard NAME until it is ended (Ctrl+C, kill or a hang-up).\n"
    "While it holds WSCHECK, wscheck ends at once after its instance check, so\n"
    "an administrator can keep the program from starting during maintenance.\n"
    "NAME is the program's name in upper case. Prints \"holding NAME\" once the\n"
    "guard is held; the guard goes with the process, however it ends.\n"
    "\n"
    "Options:\n"
    "  --help       show this text and exit\n"
    "  --version    show the version and exit\n"
    "\n"
    "Exit status:\n"
    "  0   ended by a signal\n"
    "  1   the guard cannot be held (another process holds it)\n"
    "  64  a wrong command line (one line says what is wrong)\n";

}  // namespace

int main(int argc, char** argv) {
  const ws::ParsedCommandLine line = ws::readCommandLine(
      {.cName = "wshold", .cHelp = kHelp, .nMinOperands = 1, .nMaxOperands = 1}, argc, argv);
  if (line.nExitNow) return *line.nExitNow;
  const std::string& cName = line.aOperands.front();
  // The ending signals are taken by sigwait below, so that the guard's
  // holder object is left the ordinary way.
  sigset_t ending;
  sigemptyset(&ending);
  for (int nSignal : {SIGINT, SIGTERM, SIGHUP})
    sigaddset(&ending, nSignal);
  sigprocmask(SIG_BLOCK, &ending, nullptr);
  try {
    const ws::NamedGuard guard = ws::NamedGuard::hold(cName);
    std::printf("holding %s\n", cName.c_str());
    std::fflush(stdout);
    int nSignal = 0;
    while (sigwait(&ending, &nSignal) != 0) {
    }
  } catch (const std::system_error& failure) {
    if (failure.code() == std::errc::resource_unavailable_try_again)
      std::fprintf(stderr, "wshold: %s is already held by another process\n", cName.c_str());
    else
      std::fprintf(stderr, "wshold: cannot hold %s: %s\n", cName.c_str(), failure.what());
    return 1;
  }
  return 0;
}
