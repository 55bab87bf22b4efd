/*
 * Runs a child process to its end and collects what it printed. The child's output goes to two
 * files in its working folder, not to pipes, so it can't block on a full pipe while the parent
 * only polls for its exit. The files are read and removed once the child has been reaped.
 */
#include "tests/e2e/program_run.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <sstream>
#include <stdexcept>
#include <thread>

#include "tests/support/scratch_folder.h"

extern char** environ;

namespace ws::test {

namespace {

// Inherited entries named in aEnv are dropped first, then those with a value are added. With A set
// to "1" and B to nothing, the result has A=1 once and no B.
std::vector<std::string> changedEnvironment(
    const std::map<std::string, std::optional<std::string>>& aEnv) {
  std::vector<std::string> aEntries;
  for (char** pEntry = environ; *pEntry; ++pEntry) {
    const std::string cEntry = *pEntry;
    if (!aEnv.contains(cEntry.substr(0, cEntry.find('=')))) aEntries.push_back(cEntry);
  }
  for (const auto& [cName, cValue] : aEnv)
    if (cValue) aEntries.push_back(cName + "=" + *cValue);
  return aEntries;
}

// The pointers lead into aTexts, which must outlive them and stay unchanged until the spawn. The
// closing null marks the end of the array, as posix_spawn expects.
std::vector<char*> pointersTo(std::vector<std::string>& aTexts) {
  std::vector<char*> aPointers;
  for (std::string& cText : aTexts)
    aPointers.push_back(cText.data());
  aPointers.push_back(nullptr);
  return aPointers;
}

}  // namespace

// A final line end adds no empty entry, but blank lines between others are kept: "a\n\nb\n" gives
// "a", "" and "b".
std::vector<std::string> ProgramRun::outLines() const {
  std::vector<std::string> aLines;
  std::istringstream lines(cOut);
  for (std::string cLine; std::getline(lines, cLine);)
    aLines.push_back(cLine);
  return aLines;
}

ProgramRun runProgram(const std::filesystem::path& program, const std::vector<std::string>& aArgs,
                      const std::map<std::string, std::optional<std::string>>& aEnv,
                      const std::filesystem::path& cwd, std::chrono::seconds nLimit) {
  // Fixed names: two runs at the same time need different folders.
  const std::filesystem::path outFile = cwd / ".program.out";
  const std::filesystem::path errFile = cwd / ".program.err";
  std::vector<std::string> aArgTexts = {program.string()};
  aArgTexts.insert(aArgTexts.end(), aArgs.begin(), aArgs.end());
  std::vector<std::string> aEnvTexts = changedEnvironment(aEnv);
  std::vector<char*> aArgv = pointersTo(aArgTexts);
  std::vector<char*> aEnvp = pointersTo(aEnvTexts);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // File actions run in the order added, so the files below are opened after the change of folder;
  // cwd should be absolute.
  posix_spawn_file_actions_addchdir_np(&actions, cwd.c_str());
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, outFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                   0600);
  posix_spawn_file_actions_addopen(&actions, 2, errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                   0600);
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  // A group of its own, so that a program that hangs goes with its children.
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP);
  // Zero makes the child's pid its group id, which kill(-pid) below relies on.
  posix_spawnattr_setpgroup(&attributes, 0);
  pid_t pid = 0;
  const int nError =
      posix_spawn(&pid, program.c_str(), &actions, &attributes, aArgv.data(), aEnvp.data());
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attributes);
  if (nError != 0) throw std::runtime_error("cannot start " + program.string());

  ProgramRun run;
  int nStatus = 0;
  const auto deadline = std::chrono::steady_clock::now() + nLimit;
  while (waitpid(pid, &nStatus, WNOHANG) == 0) {
    if (std::chrono::steady_clock::now() > deadline) {
      run.lTimedOut = true;
      kill(-pid, SIGKILL);
      // Reaps the killed child and fills nStatus, so that nSignal is normally SIGKILL after a
      // timeout.
      waitpid(pid, &nStatus, 0);
      break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  if (WIFEXITED(nStatus)) run.nExitCode = WEXITSTATUS(nStatus);
  if (WIFSIGNALED(nStatus)) run.nSignal = WTERMSIG(nStatus);
  run.cOut = fileText(outFile);
  run.cErr = fileText(errFile);
  std::filesystem::remove(outFile);
  std::filesystem::remove(errFile);
  return run;
}

}  // namespace ws::test
