#pragma once

#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

namespace ws::test {

// A program left running beside the test: started in its own process group
// with its standard output on a pipe, killed and reaped when the object goes.
class BackgroundProgram {
 public:
  BackgroundProgram(const std::filesystem::path& program, const std::vector<std::string>& aArgs);
  ~BackgroundProgram();
  BackgroundProgram(const BackgroundProgram&) = delete;
  BackgroundProgram& operator=(const BackgroundProgram&) = delete;

  // The next line it prints, without its line end; empty when it ends or
  // prints nothing within the time limit.
  std::string nextLine(std::chrono::seconds nLimit = std::chrono::seconds(30));
  // Sends the signal and waits until the program has ended; its wait status.
  int killAndWait(int nSignal);

 private:
  pid_t nPid = -1;
  int nOutFd = -1;
  std::string cPending;
};

}  // namespace ws::test
