#pragma once

#include <memory>

namespace ws {

// What the process gives a diagnosis before its first step: on Linux the
// application object, in whose event loop the request object's exchange
// runs; on Windows nothing beyond the system's own objects. No display.
class DiagnosisHost {
 public:
  DiagnosisHost(int& argc, char** argv);
  ~DiagnosisHost();
  DiagnosisHost(const DiagnosisHost&) = delete;
  DiagnosisHost& operator=(const DiagnosisHost&) = delete;

  // True when standard output is a terminal, where people read the steps.
  static bool outputIsTerminal();

 private:
  struct State;
  std::unique_ptr<State> pState;
};

}  // namespace ws
