// wshold NAME: holds the named guard NAME until it is ended (Ctrl+C, kill or
// a hang-up), the way another program holding the guard would. While it
// holds WSCHECK, wscheck ends right after its instance check with exit code
// 0; an administrator uses it to keep the program from starting during
// maintenance. The guard goes with the process, however it ends.
//
// Prints "holding NAME" once the guard is held. Exit codes: 0 after being
// ended by a signal, 1 when the guard cannot be held, 2 on a wrong command line.

#include <signal.h>

#include <cerrno>
#include <cstdio>
#include <string_view>
#include <system_error>

#include "platform/named_guard.h"

int main(int argc, char** argv) {
  if (argc != 2 || std::string_view(argv[1]).starts_with('-')) {
    std::fprintf(stderr, "usage: wshold NAME   (the program's name in upper case, e.g. WSCHECK)\n");
    return 2;
  }
  const std::string_view cName = argv[1];
  // The ending signals are taken by sigwait below, so that the guard's
  // holder object is left the ordinary way.
  sigset_t ending;
  sigemptyset(&ending);
  for (int nSignal : {SIGINT, SIGTERM, SIGHUP})
    sigaddset(&ending, nSignal);
  sigprocmask(SIG_BLOCK, &ending, nullptr);
  try {
    const ws::NamedGuard guard = ws::NamedGuard::hold(cName);
    std::printf("holding %s\n", argv[1]);
    std::fflush(stdout);
    int nSignal = 0;
    while (sigwait(&ending, &nSignal) != 0) {
    }
  } catch (const std::system_error& failure) {
    if (failure.code() == std::errc::resource_unavailable_try_again)
      std::fprintf(stderr, "wshold: %s is already held by another process\n", argv[1]);
    else
      std::fprintf(stderr, "wshold: cannot hold %s: %s\n", argv[1], failure.what());
    return 1;
  }
  return 0;
}
