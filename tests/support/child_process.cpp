/*
 * Runs a program to its end, or to a time limit, and gathers its exit state and output. runChild
 * prepares the arguments, the environment and two temporary files, spawns the child with its
 * streams on those files, polls until it ends, then reads the files and removes them. Because the
 * output goes to files and not to pipes, a child that prints a lot cannot block while this process
 * is only waiting.
 */
#include "tests/support/child_process.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <sstream>
#include <stdexcept>
#include <thread>

#include "tests/support/scratch_folder.h"

// POSIX leaves it to the program to declare this variable itself.
extern char** environ;

namespace ws::test {

namespace {

// Drops every inherited entry whose name is in aEnv, then adds those that have a value. With A set
// to 1 and B unset, the old A and B both go and only A=1 is added, so no name appears twice.
std::vector<std::string> changedEnvironment(const EnvChanges& aEnv) {
  std::vector<std::string> aEntries;
  for (char** pEntry = environ; *pEntry; ++pEntry) {
    const std::string cEntry = *pEntry;
    if (!aEnv.contains(cEntry.substr(0, cEntry.find('=')))) aEntries.push_back(cEntry);
  }
  for (const auto& [cName, cValue] : aEnv)
    if (cValue) aEntries.push_back(cName + "=" + *cValue);
  return aEntries;
}

// The pointers lead into the strings, so aTexts must stay alive and unchanged while they are in
// use. The null at the end is how posix_spawn finds the end of the list.
std::vector<char*> pointersTo(std::vector<std::string>& aTexts) {
  std::vector<char*> aPointers;
  for (std::string& cText : aTexts)
    aPointers.push_back(cText.data());
  aPointers.push_back(nullptr);
  return aPointers;
}

// A spawned child cannot be given limits of its own, so the test process
// drops core files for itself and everything it starts: a child that crashes
// on purpose would otherwise leave one in its folder or wait for a dump
// collector.
void withoutCoreFiles() {
  // Sets the soft and the hard limit to zero; children inherit both.
  const rlimit none{0, 0};
  setrlimit(RLIMIT_CORE, &none);
}

// A file for one of the child's streams, outside the folder it runs in.
std::filesystem::path streamFile(const char* cStream) {
  std::string cPattern = (std::filesystem::temp_directory_path() /
                          ("wscheck-child-" + std::string(cStream) + "-XXXXXX"))
                             .string();
  // mkstemp creates the file and writes its unique name over the XXXXXX in cPattern. The
  // descriptor can be closed at once, as the child opens the file by name.
  const int nFile = mkstemp(cPattern.data());
  if (nFile < 0) throw std::runtime_error("cannot make " + cPattern);
  close(nFile);
  return cPattern;
}

}  // namespace

std::vector<std::string> ChildResult::outLines() const {
  return outputLines(cOut);
}

ChildResult runChild(const std::filesystem::path& program, const std::vector<std::string>& aArgs,
                     const EnvChanges& aEnv, const std::filesystem::path& cwd,
                     std::chrono::seconds nLimit) {
  withoutCoreFiles();
  const std::filesystem::path outFile = streamFile("out");
  const std::filesystem::path errFile = streamFile("err");
  std::vector<std::string> aArgTexts = {program.string()};
  aArgTexts.insert(aArgTexts.end(), aArgs.begin(), aArgs.end());
  std::vector<std::string> aEnvTexts = changedEnvironment(aEnv);
  std::vector<char*> aArgv = pointersTo(aArgTexts);
  std::vector<char*> aEnvp = pointersTo(aEnvTexts);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addchdir_np(&actions, cwd.c_str());
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, outFile.c_str(), O_WRONLY | O_TRUNC, 0600);
  posix_spawn_file_actions_addopen(&actions, 2, errFile.c_str(), O_WRONLY | O_TRUNC, 0600);
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  // A group of its own, so that a program that hangs goes with its children.
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP);
  // Group 0 means a new group numbered like the child's own pid, which is what lets kill(-pid)
  // below reach the whole group.
  posix_spawnattr_setpgroup(&attributes, 0);
  pid_t pid = 0;
  const int nError =
      posix_spawn(&pid, program.c_str(), &actions, &attributes, aArgv.data(), aEnvp.data());
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attributes);
  // posix_spawn returns its error number. No child exists to wait for in this case, so only the
  // stream files need removing.
  if (nError != 0) {
    std::filesystem::remove(outFile);
    std::filesystem::remove(errFile);
    throw std::runtime_error("cannot start " + program.string());
  }

  ChildResult result;
  int nStatus = 0;
  const auto deadline = std::chrono::steady_clock::now() + nLimit;
  // With WNOHANG, waitpid gives 0 while the child still runs, and its pid once it has ended and
  // nStatus is filled.
  while (waitpid(pid, &nStatus, WNOHANG) == 0) {
    if (std::chrono::steady_clock::now() > deadline) {
      result.lTimedOut = true;
      kill(-pid, SIGKILL);
      // Waits without WNOHANG to collect the killed child; otherwise it would stay as a zombie and
      // nStatus would say nothing of its end.
      waitpid(pid, &nStatus, 0);
      break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  // At most one of these two applies, so the other field keeps its starting value, -1 or 0.
  if (WIFEXITED(nStatus)) result.nExitCode = WEXITSTATUS(nStatus);
  if (WIFSIGNALED(nStatus)) result.nSignal = WTERMSIG(nStatus);
  result.cOut = fileText(outFile);
  result.cErr = fileText(errFile);
  std::filesystem::remove(outFile);
  std::filesystem::remove(errFile);
  return result;
}

std::vector<std::string> outputLines(const std::string& cText) {
  std::vector<std::string> aLines;
  std::istringstream lines(cText);
  // "a\n\nb" gives three lines, the middle one empty, and an empty text gives none. A carriage
  // return stays part of its line.
  for (std::string cLine; std::getline(lines, cLine);)
    aLines.push_back(cLine);
  return aLines;
}

}  // namespace ws::test
