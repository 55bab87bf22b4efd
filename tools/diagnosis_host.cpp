/*
 * Keeps a QCoreApplication for as long as a DiagnosisHost lives; Qt holds on to argc and argv, so
 * both must outlive the host.
 */
#include "tools/diagnosis_host.h"

#include <unistd.h>

#include <QCoreApplication>

namespace ws {

struct DiagnosisHost::State {
  State(int& argc, char** argv) : application(argc, argv) {}
  QCoreApplication application;
};

DiagnosisHost::DiagnosisHost(int& argc, char** argv)
    : pState(std::make_unique<State>(argc, argv)) {}

DiagnosisHost::~DiagnosisHost() = default;

bool DiagnosisHost::outputIsTerminal() {
  return isatty(STDOUT_FILENO) == 1;
}

}  // namespace ws
