/*
 * Starts a program with its output on a pipe, hands that output out line by line and ends the
 * program on request. The constructor sets nPid and nOutFd, nextLine gathers bytes in cPending,
 * and killAndWait resets nPid so that the destructor does not signal a reaped process.
 */
#include "tests/e2e/background_program.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <stdexcept>

extern char** environ;

namespace ws::test {

BackgroundProgram::BackgroundProgram(const std::filesystem::path& program,
                                     const std::vector<std::string>& aArgs) {
  int aPipe[2];
  if (pipe2(aPipe, O_CLOEXEC) != 0) throw std::runtime_error("no pipe");
  std::vector<std::string> aTexts = {program.string()};
  aTexts.insert(aTexts.end(), aArgs.begin(), aArgs.end());
  std::vector<char*> aArgv;
  // The pointers refer into aTexts, so they are taken only once it has stopped growing.
  for (std::string& cText : aTexts)
    aArgv.push_back(cText.data());
  aArgv.push_back(nullptr);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // The duplicate on descriptor 1 does not inherit close-on-exec, so it alone survives into the
  // program.
  posix_spawn_file_actions_adddup2(&actions, aPipe[1], 1);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP);
  posix_spawnattr_setpgroup(&attributes, 0);
  const int nError =
      posix_spawn(&nPid, program.c_str(), &actions, &attributes, aArgv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attributes);
  // While this end stayed open here, the reader would never see end of file.
  close(aPipe[1]);
  nOutFd = aPipe[0];
  if (nError != 0) {
    nPid = -1;
    throw std::runtime_error("cannot start " + program.string());
  }
}

BackgroundProgram::~BackgroundProgram() {
  if (nPid > 0) killAndWait(SIGKILL);
  if (nOutFd >= 0) close(nOutFd);
}

std::string BackgroundProgram::nextLine(std::chrono::seconds nLimit) {
  const auto deadline = std::chrono::steady_clock::now() + nLimit;
  for (;;) {
    if (const auto nEnd = cPending.find('\n'); nEnd != std::string::npos) {
      std::string cLine = cPending.substr(0, nEnd);
      cPending.erase(0, nEnd + 1);
      return cLine;
    }
    // The limit covers the whole line, not each read.
    const auto nLeft = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    if (nLeft.count() <= 0) return {};
    pollfd wait{nOutFd, POLLIN, 0};
    if (poll(&wait, 1, static_cast<int>(nLeft.count())) <= 0) return {};
    char aChunk[256];
    const ssize_t nRead = read(nOutFd, aChunk, sizeof aChunk);
    if (nRead <= 0) return {};
    cPending.append(aChunk, static_cast<std::size_t>(nRead));
  }
}

int BackgroundProgram::killAndWait(int nSignal) {
  if (nPid <= 0) return -1;
  kill(nPid, nSignal);
  int nStatus = 0;
  // Waiting reaps the process, after which its id may be reused.
  waitpid(nPid, &nStatus, 0);
  nPid = -1;
  return nStatus;
}

}  // namespace ws::test
