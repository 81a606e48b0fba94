// Typical TextBuffer workloads timed against std::string (and snprintf) doing the same work in
// the same run. Prints the median time of each side over repeated runs, and their ratio.
#include <windows.h>

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "text/text_buffer.h"

namespace {

// Odd, so that the median is one of the measured times. The heading that main prints names the
// number in plain text and has to change with it.
constexpr int kRuns = 5;
constexpr int kBigText = 64 * 1024;
constexpr int kSearchText = 4 * 1024;

// Keeps results alive so that the work is not optimised away.
volatile int g_sink = 0;

double Seconds() {
  // Queried once, on the first call, since the frequency is fixed while the system runs.
  static LARGE_INTEGER frequency = [] {
    LARGE_INTEGER f;
    QueryPerformanceFrequency(&f);
    return f;
  }();
  LARGE_INTEGER now;
  QueryPerformanceCounter(&now);
  return static_cast<double>(now.QuadPart) / static_cast<double>(frequency.QuadPart);
}

// Each run repeats the whole workload, so the indirect call through std::function is paid once per
// run and not per operation. Of the 5 sorted times, index 2 is returned.
double MedianSeconds(const std::function<void()>& work) {
  std::vector<double> times;
  for (int run = 0; run < kRuns; ++run) {
    const double start = Seconds();
    work();
    times.push_back(Seconds() - start);
  }
  std::sort(times.begin(), times.end());
  return times[times.size() / 2];
}

// Turns variable arguments into the va_list that FormatList takes. The arguments must match the
// format, as with printf.
void Format(TextBuffer& b, const char* format, ...) {
  va_list arguments;
  va_start(arguments, format);
  b.FormatList(format, arguments);
  va_end(arguments);
}

// One table row: the same job done with TextBuffer and with the standard library. A change to one
// side needs the same change to the other, or the ratio compares different work.
struct Workload {
  const char* name;
  std::function<void()> text;
  std::function<void()> baseline;
};

// Eight words of 4 to 8 characters, picked by i % 8, so the count here and that divisor belong
// together.
const char* const kWords[] = {"alpha ",   "beta ", "gamma ", "delta ",
                              "epsilon ", "zeta ", "eta ",   "theta "};

// Builds text with white space at both ends and the needle close to the end, so a search has to
// cross nearly all of it. The 5 leading characters and 151 phrases of 27 make 4082, and the last
// 22 bring it to 4104, slightly over kSearchText.
std::string SearchText() {
  std::string s = "   \t ";
  while (static_cast<int>(s.size()) < kSearchText - 32) s += "lorem ipsum dolor sit amet ";
  s += "needle in the end   \r\n";
  return s;
}

}  // namespace

int main() {
  // The workloads capture this string and the next by reference, so both must be declared before
  // them and outlive them.
  const std::string search = SearchText();
  const std::string kilo(1024, 'k');
  // Rows stay one per line, as wide as they need.
  // clang-format off
  const std::vector<Workload> workloads = {
      {"64 KB by characters",
       [] {
         TextBuffer b;
         for (int i = 0; i < kBigText; ++i) b.AppendChar(static_cast<char>('a' + i % 26));
         g_sink = b.Length();
       },
       [] {
         std::string s;
         for (int i = 0; i < kBigText; ++i) s.push_back(static_cast<char>('a' + i % 26));
         g_sink = static_cast<int>(s.size());
       }},
      {"64 KB by words",
       [] {
         TextBuffer b;
         // Stops at the first length of at least 65536: 1424 rounds of the 46 characters plus six
         // more words make 65540, on both sides.
         for (int i = 0; b.Length() < kBigText; ++i) b.Append(kWords[i % 8]);
         g_sink = b.Length();
       },
       [] {
         std::string s;
         for (int i = 0; static_cast<int>(s.size()) < kBigText; ++i) s.append(kWords[i % 8]);
         g_sink = static_cast<int>(s.size());
       }},
      {"assign and copy 1 KB x1000",
       [&] {
         TextBuffer b;
         for (int i = 0; i < 1000; ++i) {
           // Moves the start by 0 to 7 characters, so the copied length varies from 1024 down to
           // 1017 and the source's alignment changes.
           b.AssignText(kilo.c_str() + (i & 7));
           TextBuffer copy(b);
           g_sink = copy.Length();
         }
       },
       [&] {
         std::string s;
         for (int i = 0; i < 1000; ++i) {
           s.assign(kilo.c_str() + (i & 7));
           std::string copy(s);
           g_sink = static_cast<int>(copy.size());
         }
       }},
      {"format 10 conversions x1000",
       [] {
         TextBuffer b;
         for (int i = 0; i < 1000; ++i) {
           Format(b, "%d %s %x %5.2f %c %u %08d %-10s %ld %e", i, "name", i * 7, i / 3.0, 'A' + i % 26,
                  i * 11u, i, "pad", 123456L * i, i * 1.5);
           g_sink = b.Length();
         }
       },
       [] {
         char line[512];
         for (int i = 0; i < 1000; ++i) {
           g_sink = std::snprintf(line, sizeof line, "%d %s %x %5.2f %c %u %08d %-10s %ld %e", i, "name", i * 7,
                                  i / 3.0, 'A' + i % 26, i * 11u, i, "pad", 123456L * i, i * 1.5);
         }
       }},
      {"find and trim in 4 KB x1000",
       [&] {
         TextBuffer b;
         for (int i = 0; i < 1000; ++i) {
           b.AssignText(search.c_str());
           b.TrimLeadingSpace();
           b.TrimTrailingSpace();
           // The text contains no 'z', so that search runs through all of it, while the last 'l'
           // is in the needle, near the end.
           g_sink = b.FindText("needle") + b.FindChar('z') + b.FindLastChar('l');
         }
       },
       [&] {
         std::string s;
         for (int i = 0; i < 1000; ++i) {
           s.assign(search);
           // Trims the front first and then the back, with the six characters that isspace accepts
           // in the C locale.
           s.erase(0, s.find_first_not_of(" \t\n\v\f\r"));
           s.erase(s.find_last_not_of(" \t\n\v\f\r") + 1);
           g_sink = static_cast<int>(s.find("needle") + s.find('z') + s.rfind('l'));
         }
       }},
      {"head/tail/middle of 4 KB x1000",
       [&] {
         // Built once per run, outside the loop, so the loop times only the taking of parts.
         const TextBuffer b(search.c_str());
         for (int i = 0; i < 1000; ++i) {
           // The middle part starts between 1000 and 1063, well inside the 4104 characters, so all
           // three parts are 100 long and the sum is 300.
           g_sink = b.Head(100).Length() + b.Tail(100).Length() + b.Middle(1000 + (i & 63), 100).Length();
         }
       },
       [&] {
         for (int i = 0; i < 1000; ++i) {
           g_sink = static_cast<int>(search.substr(0, 100).size() + search.substr(search.size() - 100).size() +
                                     search.substr(1000 + (i & 63), 100).size());
         }
       }},
  };
  // clang-format on

  std::printf("%-32s %12s %12s %8s\n", "workload (median of 5 runs)", "TextBuffer", "std", "ratio");
  // Runs all repetitions of one side before the other. A ratio above 1 means that TextBuffer took
  // longer, and 0.00 stands for a baseline too quick to measure.
  for (const Workload& w : workloads) {
    const double text = MedianSeconds(w.text);
    const double baseline = MedianSeconds(w.baseline);
    std::printf("%-32s %10.3f ms %10.3f ms %8.2f\n", w.name, text * 1e3, baseline * 1e3,
                baseline > 0 ? text / baseline : 0.0);
  }
  return 0;
}
