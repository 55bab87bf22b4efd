/*
 * Renders a finished DiagnosisReport for monitoring systems: as an exit code, as one Nagios status
 * line with performance data, and as Prometheus text. Both texts walk the same table of phases and
 * share the number formatting, so a phase reads the same in either. Phases below 0 are left out,
 * as are the certificate and the drift when the report has none. The report is only read.
 */
#include "tools/diagnosis_monitoring.h"

#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <vector>

#include "tools/diagnosis_text.h"

namespace ws {

namespace {

// The shortest text that reads back as the same double.
std::string numberText(double nValue) {
  // The shortest form of a double fits in 32 characters. to_chars writes no terminating zero, so
  // the end comes from result.ptr.
  char aText[32];
  const auto result = std::to_chars(aText, aText + sizeof aText, nValue);
  return std::string(aText, result.ptr);
}

// Milliseconds as seconds to the microsecond: a figure that reads as what
// was measured, without the tail a division leaves.
double secondsFigure(double nMs) {
  // 123.4567 ms becomes 123456.7, is rounded to 123457 microseconds and returned as 0.123457 s.
  return static_cast<double>(std::llround(nMs * 1000.0)) / 1e6;
}

// Pairs a phase's label with the StackOutcome member that holds it, so one loop can read them all;
// a new phase needs only a new row.
struct Phase {
  const char* cName;
  double StackOutcome::*pMs;
};
constexpr Phase kPhases[] = {{"dns", &StackOutcome::nDnsMs},
                             {"connect", &StackOutcome::nConnectMs},
                             {"tls", &StackOutcome::nTlsMs},
                             {"first_byte", &StackOutcome::nFirstByteMs},
                             {"total", &StackOutcome::nTotalMs}};

// The verdict without the state word it starts with, and without the bar
// that would start the performance data.
std::string statusText(const DiagnosisReport& report) {
  // The state word is cut because nagiosLine writes its own in front: "WARNING: a | b" becomes "a
  // / b".
  std::string cText = report.cVerdict;
  for (const char* cWord : {"OK: ", "WARNING: "})
    if (cText.starts_with(cWord)) cText.erase(0, std::strlen(cWord));
  for (char& c : cText)
    if (c == '|') c = '/';
  return cText;
}

// A label value in the exposition format: backslash, quote and line feed
// escaped.
std::string labelValue(const std::string& cValue) {
  std::string cEscaped;
  for (const char c : cValue) {
    // Backslash and quote keep their character behind the added backslash, while a line feed is
    // replaced by the two characters \n, since a raw one would end the sample's line.
    if (c == '\\' || c == '"') cEscaped += '\\';
    cEscaped += c == '\n' ? std::string("\\n") : std::string(1, c);
  }
  return cEscaped;
}

// Collects the text in call order. Call family before the samples of that name, as the format
// wants HELP and TYPE ahead of them. Labels are inserted as given, so their values must have
// passed through labelValue.
class Exposition {
 public:
  void family(const char* cName, const char* cHelp) {
    cText += std::string("# HELP ") + cName + " " + cHelp + "\n# TYPE " + cName + " gauge\n";
  }
  void sample(const char* cName, const std::string& cLabels, double nValue) {
    cText += cName + (cLabels.empty() ? "" : "{" + cLabels + "}") + " " + numberText(nValue) + "\n";
  }
  std::string cText;
};

std::string stackLabel(const StackOutcome& outcome) {
  return "stack=\"" + labelValue(outcome.cStack) + "\"";
}

std::size_t driftedPaths(const ShapeDrift& drift) {
  return drift.aGone.size() + drift.aNew.size() + drift.aChanged.size();
}

}  // namespace

// Rests on the order of DiagState: Ok is 0 and Unknown is 3. These are not the kDiag codes, where
// a warning is 3 and not 1.
int monitoringExitCode(DiagState eState) {
  return static_cast<int>(eState);
}

std::string nagiosLine(const DiagnosisReport& report) {
  std::vector<std::string> aFigures;
  for (const StackOutcome& outcome : report.aStacks) {
    // Each figure is value and unit, then warning, critical and minimum: 405 ms in total over curl
    // gives 'curl_total'=0.405s;;;0.
    for (const Phase& phase : kPhases)
      if (outcome.*phase.pMs >= 0)
        aFigures.push_back("'" + outcome.cStack + "_" + phase.cName +
                           "'=" + numberText(secondsFigure(outcome.*phase.pMs)) + "s;;;0");
    aFigures.push_back("'" + outcome.cStack + "_bytes'=" + std::to_string(outcome.nBytes) +
                       "B;;;0");
  }
  // In Nagios ranges "30:" alerts below 30 and "0:" below 0, so 12 days left gives 12;30:;0: and
  // falls in the warning range.
  if (report.certificate)
    aFigures.push_back("'certificate_days_left'=" + std::to_string(report.certificate->nDaysLeft) +
                       ";" + std::to_string(kCertificateWarningDays) + ":;0:");
  // A warning limit of 0 alerts on anything above it, so a single drifted path is enough.
  if (report.drift)
    aFigures.push_back("'shape_drift_paths'=" + std::to_string(driftedPaths(*report.drift)) +
                       ";0;;0");
  std::string cLine =
      std::string("WSDIAG ") + stateName(report.eState) + " - " + oneLine(statusText(report));
  // The first bar in the line starts the performance data, which is why statusText replaces those
  // in the verdict.
  if (!aFigures.empty()) cLine += " | " + joined(aFigures, " ");
  return cLine;
}

// The samples of one metric must stand together, so the stacks are walked anew for each family
// instead of once for all. The run's start comes from the caller; no clock is read here.
std::string prometheusText(const DiagnosisReport& report, std::int64_t nRunEpoch) {
  Exposition out;
  out.family("wsdiag_state", "The check's state: 0 OK, 1 WARNING, 2 CRITICAL, 3 UNKNOWN.");
  out.sample("wsdiag_state", "", static_cast<double>(report.eState));
  out.family("wsdiag_failed_step", "The first step that failed, as a label; none when all passed.");
  // When no step failed, the family is announced but has no sample.
  if (!report.cFailedStep.empty())
    out.sample("wsdiag_failed_step", "step=\"" + labelValue(report.cFailedStep) + "\"", 1);
  out.family("wsdiag_step_ok", "Whether each step that ran passed.");
  for (const DiagnosisStep& step : report.aSteps)
    out.sample("wsdiag_step_ok", "step=\"" + labelValue(step.cStep) + "\"", step.lOk ? 1 : 0);
  out.family("wsdiag_phase_seconds",
             "When each phase of the request ended, from its start, per HTTP stack.");
  for (const StackOutcome& outcome : report.aStacks)
    for (const Phase& phase : kPhases)
      if (outcome.*phase.pMs >= 0)
        out.sample("wsdiag_phase_seconds", stackLabel(outcome) + ",phase=\"" + phase.cName + "\"",
                   secondsFigure(outcome.*phase.pMs));
  out.family("wsdiag_answered", "Whether the stack got a whole answer.");
  for (const StackOutcome& outcome : report.aStacks)
    out.sample("wsdiag_answered", stackLabel(outcome), outcome.lAnswered ? 1 : 0);
  out.family("wsdiag_http_status", "The HTTP status of the answer, per stack; 0 when none came.");
  for (const StackOutcome& outcome : report.aStacks)
    out.sample("wsdiag_http_status", stackLabel(outcome), outcome.nStatus);
  out.family("wsdiag_body_bytes", "Bytes of the answer's body, per stack.");
  for (const StackOutcome& outcome : report.aStacks)
    out.sample("wsdiag_body_bytes", stackLabel(outcome), static_cast<double>(outcome.nBytes));
  if (report.certificate) {
    out.family("wsdiag_certificate_days_left", "Whole days until the server certificate ends.");
    out.sample("wsdiag_certificate_days_left", "", report.certificate->nDaysLeft);
    out.family("wsdiag_certificate_not_after_seconds",
               "When the server certificate ends, in seconds since the epoch.");
    out.sample("wsdiag_certificate_not_after_seconds", "",
               static_cast<double>(report.certificate->nNotAfterEpoch));
  }
  if (report.drift) {
    out.family("wsdiag_shape_drift_paths",
               "Paths of the reply gone, new or of another kind than in the baseline.");
    out.sample("wsdiag_shape_drift_paths", "", static_cast<double>(driftedPaths(*report.drift)));
  }
  out.family("wsdiag_run_timestamp_seconds", "When this run started, in seconds since the epoch.");
  out.sample("wsdiag_run_timestamp_seconds", "", static_cast<double>(nRunEpoch));
  return out.cText;
}

}  // namespace ws
