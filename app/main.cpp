/*
 * Lets the command-line check end the process early, else runs the sequence.
 */
#include "app/command_line.h"
#include "app/run_sequence.h"

int main(int argc, char** argv) {
  if (const auto nExit = ws::readCommandLine(ws::wscheckSynopsis("wscheck"), argc, argv).nExitNow)
    return *nExit;
  return ws::runSequence(argc, argv);
}
