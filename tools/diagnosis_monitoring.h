#pragma once

#include <cstdint>
#include <filesystem>
#include <string>

#include "tools/diagnosis.h"
#include "tools/replace_file_whole.h"

namespace ws {

// The exit code a monitoring system reads for a state: 0 OK, 1 WARNING,
// 2 CRITICAL, 3 UNKNOWN.
int monitoringExitCode(DiagState eState);

// One status line for a monitoring plugin host: the state, the verdict, and
// after a bar the figures as performance data ('label'=value[unit];warn;crit;
// min;max), each phase of each stack in seconds, the body's bytes and the
// certificate's days left.
std::string nagiosLine(const DiagnosisReport& report);

// The same figures in the text exposition format a metrics collector reads,
// stamped with the time of the run (seconds since the epoch).
std::string prometheusText(const DiagnosisReport& report, std::int64_t nRunEpoch);

}  // namespace ws
