/*
 * Forks, prepares the child's folder, environment and output, then executes the program while the
 * parent polls for its end. Output goes to two files instead of pipes, so a child that prints a
 * lot can't block on a full pipe while the parent is merely waiting. The files are read after the
 * child has been reaped, then removed.
 */
#include "tests/app/child_process.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <thread>

#include "tests/support/scratch_folder.h"

namespace ws::test {

namespace {

[[noreturn]] void becomeChild(const std::filesystem::path& program,
                              const std::vector<std::string>& aArgs,
                              const std::vector<EnvChange>& aEnv, const std::filesystem::path& cwd,
                              const std::filesystem::path& outFile,
                              const std::filesystem::path& errFile) {
  // Failure here or in execv shows up as exit code 127. A relative program path is resolved from
  // cwd, since the folder changes first.
  if (chdir(cwd.c_str()) != 0) _exit(127);
  for (const auto& [cName, cValue] : aEnv) {
    if (cValue) {
      setenv(cName.c_str(), cValue->c_str(), 1);
    } else {
      unsetenv(cName.c_str());
    }
  }
  const rlimit none{0, 0};
  // Resource limits survive exec, so this holds for the program too.
  setrlimit(RLIMIT_CORE, &none);
  dup2(open(outFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600), 1);
  dup2(open(errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600), 2);
  std::vector<char*> aArgv;
  std::string cProgram = program.string();
  aArgv.push_back(cProgram.data());
  // execv takes pointers to mutable characters, so the const arguments are copied; aCopies must
  // not change once aArgv points into it.
  std::vector<std::string> aCopies(aArgs);
  for (std::string& cArg : aCopies)
    aArgv.push_back(cArg.data());
  aArgv.push_back(nullptr);
  execv(cProgram.c_str(), aArgv.data());
  _exit(127);
}

}  // namespace

ChildResult runChild(const std::filesystem::path& program, const std::vector<std::string>& aArgs,
                     const std::vector<EnvChange>& aEnv, const std::filesystem::path& cwd) {
  // For cwd /tmp/run this is /tmp/run.out, beside the folder, so the child doesn't find it among
  // its own files.
  const std::filesystem::path outFile = cwd.parent_path() / (cwd.filename().string() + ".out");
  const std::filesystem::path errFile = cwd.parent_path() / (cwd.filename().string() + ".err");
  const pid_t pid = fork();
  if (pid == 0) becomeChild(program, aArgs, aEnv, cwd, outFile, errFile);

  ChildResult result;
  int nStatus = 0;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(1);
  while (waitpid(pid, &nStatus, WNOHANG) == 0) {
    if (std::chrono::steady_clock::now() > deadline) {
      kill(pid, SIGKILL);
      // The blocking wait reaps the killed child and fills nStatus, so a timeout is reported as
      // signal SIGKILL.
      waitpid(pid, &nStatus, 0);
      break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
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
  std::size_t nStart = 0;
  // Empty lines are kept: "a\n\nb\n" gives "a", "" and "b". Text after the last newline is not
  // returned.
  for (std::size_t nEnd; (nEnd = cText.find('\n', nStart)) != std::string::npos; nStart = nEnd + 1)
    aLines.push_back(cText.substr(nStart, nEnd - nStart));
  return aLines;
}

}  // namespace ws::test
