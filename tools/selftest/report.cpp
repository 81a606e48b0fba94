#include "report.h"

#include <windows.h>

#include <cstdio>

namespace selftest {
namespace {

const char* VerdictWord(Verdict verdict) {
  switch (verdict) {
    case Verdict::kOk: return "ok";
    case Verdict::kSkip: return "skip";
    case Verdict::kFail: break;
  }
  return "FAIL";
}

// A JSON string of an ANSI text: quoted, and every character outside printable ASCII written
// as \uXXXX of its UTF-16 form, so that the document reads the same in any code page.
std::string Json(const std::string& text) {
  std::wstring wide;
  if (!text.empty()) {
    const int size = static_cast<int>(text.size());
    wide.resize(static_cast<size_t>(MultiByteToWideChar(CP_ACP, 0, text.data(), size, nullptr, 0)));
    if (!wide.empty())
      MultiByteToWideChar(CP_ACP, 0, text.data(), size, wide.data(), static_cast<int>(wide.size()));
  }
  std::string quoted = "\"";
  for (wchar_t unit : wide) {
    const unsigned code = static_cast<unsigned>(unit) & 0xFFFFu;
    const bool plain = code >= 0x20 && code < 0x7F && code != '"' && code != '\\';
    char piece[8];
    if (plain) snprintf(piece, sizeof piece, "%c", static_cast<char>(code));
    else snprintf(piece, sizeof piece, "\\u%04X", code);
    quoted += piece;
  }
  return quoted + "\"";
}

}  // namespace

std::string CaseLine(const CaseReport& report) {
  std::string line = std::string(VerdictWord(report.verdict)) + " " + report.row->name;
  if (!report.detail.empty()) line += ": " + report.detail;
  return line;
}

Summary Count(const std::vector<CaseReport>& reports) {
  Summary summary;
  for (const CaseReport& report : reports) {
    if (report.verdict == Verdict::kOk) ++summary.passed;
    else if (report.verdict == Verdict::kSkip) ++summary.skipped;
    else ++summary.failed;
  }
  return summary;
}

std::string SummaryLine(const Summary& summary) {
  std::string line = std::to_string(summary.passed) + " passed, " + std::to_string(summary.failed) +
                     " failed";
  if (summary.skipped != 0) line += ", " + std::to_string(summary.skipped) + " skipped";
  return line;
}

bool WriteJson(const std::string& path, const std::vector<CaseReport>& reports,
               const std::vector<Fact>& facts, const Summary& summary, const char* ended,
               int exitCode) {
  std::string document = "{\"tool\":\"tdapi-selftest\",\"version\":" +
                         Json(TDAPI_SELFTEST_VERSION) + ",\"cases\":[";
  for (size_t i = 0; i < reports.size(); ++i) {
    const CaseReport& report = reports[i];
    if (i != 0) document += ",";
    document += "{\"name\":" + Json(report.row->name) + ",\"group\":" + Json(report.row->group) +
                ",\"result\":" + Json(VerdictWord(report.verdict)) +
                ",\"detail\":" + Json(report.detail) + ",\"ms\":" + std::to_string(report.ms) + "}";
  }
  document += "],\"platform\":{";
  for (size_t i = 0; i < facts.size(); ++i) {
    if (i != 0) document += ",";
    document += Json(facts[i].key) + ":" + Json(facts[i].value);
  }
  document += "},\"passed\":" + std::to_string(summary.passed) +
              ",\"failed\":" + std::to_string(summary.failed) +
              ",\"skipped\":" + std::to_string(summary.skipped) + ",\"ended\":" + Json(ended) +
              ",\"exit\":" + std::to_string(exitCode) + "}\n";
  FILE* file = fopen(path.c_str(), "wb");
  if (file == nullptr) return false;
  const bool written = fwrite(document.data(), 1, document.size(), file) == document.size();
  return fclose(file) == 0 && written;
}

}  // namespace selftest
