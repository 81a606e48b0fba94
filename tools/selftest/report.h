// What the self-test prints: one line per case ("ok name", "ok name: what the platform did",
// "FAIL name: what was expected, what happened", "skip name: why"), the platform facts as
// "platform key=value" lines, and the summary "N passed, M failed" (", K skipped" after it when
// a case was skipped); and the same as one JSON document for a bug report.
#pragma once

#include <string>
#include <vector>

#include "platform_facts.h"
#include "runner.h"

namespace selftest {

struct Summary {
  size_t passed = 0;
  size_t failed = 0;
  size_t skipped = 0;
};

std::string CaseLine(const CaseReport& report);
Summary Count(const std::vector<CaseReport>& reports);
std::string SummaryLine(const Summary& summary);

// Writes the JSON document to path; false when the file cannot be written.
bool WriteJson(const std::string& path, const std::vector<CaseReport>& reports,
               const std::vector<Fact>& facts, const Summary& summary, const char* ended,
               int exitCode);

}  // namespace selftest
