#include "tools/diagnosis_host.h"

#include <io.h>

#include <cstdio>

namespace ws {

// COM, Winsock and libcurl are started by the steps that use them, each for
// its own span.
struct DiagnosisHost::State {};

DiagnosisHost::DiagnosisHost(int&, char**) : pState(std::make_unique<State>()) {}

DiagnosisHost::~DiagnosisHost() = default;

bool DiagnosisHost::outputIsTerminal() {
  return _isatty(_fileno(stdout)) != 0;
}

}  // namespace ws
