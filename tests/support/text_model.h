// TextBuffer driven by a stream of choices: a pool of buffers and one operation after the other,
// each result compared with a model of the text on std::string, in the ANSI code page in use,
// with memory refused now and then (locks too) and string resources of lengths around the loads'
// sizes. After every operation each buffer's text lies in a live, locked block of the memory
// double larger than the text, and every block belongs to a buffer; at the end none is left.
//
// Where the library hands a text to the platform (case mapping, reversal, comparison, the
// bounded copy of the extracts), the model hands its own text to the same routine of the
// run-time library, so that what the library adds (a lead byte standing alone kept out of sight,
// the counts and positions) is what is checked: under Wine the real routine, in the native build
// the stand-in that follows its rule (platform_rules.h).
//
// One model for both test builds: the tests under Wine draw the choices from a seeded generator,
// the native fuzz target from its input; what differs is reported through ReportFailure.
#pragma once

#include <windows.h>

#include <functional>
#include <map>
#include <memory>
#include <string>

#include "memory_double.h"
#include "text/text_buffer.h"

namespace test_support {

// Where a run draws its choices from.
class TextChoices {
 public:
  virtual ~TextChoices() = default;
  // No choices left: the run ends.
  virtual bool Empty() = 0;
  // 0 to n - 1; n above 0.
  virtual unsigned Below(unsigned n) = 0;
  // lo to hi, both included.
  virtual int Between(int lo, int hi) = 0;
  virtual bool Flag() = 0;
  // Any 32-bit value.
  virtual DWORD Word() = 0;
  // A lead byte of code page 932 (a single byte above 0x7F in 1252).
  virtual char LeadByte() = 0;
  // A text of the code page of up to largest bytes, with the bytes that matter to the class.
  virtual std::string Text(int largest) = 0;
};

// The string resources a run's loads find: the texts of module by identifier, among the four
// identifiers from first on.
struct TextStrings {
  HMODULE module = nullptr;
  UINT first = 0;
  std::map<UINT, std::string> texts;
};

// FormatList with the arguments given to the call.
void Format(TextBuffer& b, const char* format, ...);

class TextModel {
 public:
  // The operations a step draws from.
  static constexpr unsigned kOperations = 46;
  static constexpr int kPool = 4;

  TextModel(TextChoices& choices, MemoryDouble& memory, const TextStrings& strings);
  ~TextModel();
  TextModel(const TextModel&) = delete;
  TextModel& operator=(const TextModel&) = delete;

  // Runs at most steps operations, fewer when the choices run out or the run cannot go on (a
  // buffer broken, or too many differences reported); returns the number done. The buffers are
  // gone afterwards.
  int Run(int steps);

  // How often each operation was drawn.
  const std::map<unsigned, int>& Counts() const { return counts_; }

  // Called after every operation's checks with the blocks the buffers own, for what a build
  // checks besides the double (the native build: its platform's own count of live blocks).
  std::function<void(int owned, const char* what)> afterStep;

 private:
  bool Step(int step);
  bool Check(const char* what);
  enum class Held { kSame, kDiffers, kBroken };
  Held Compare(const TextBuffer& b, const std::string& model, const char* what, bool lost);
  void Mismatch(bool lost, const char* format, ...);
  void Broken(const char* format, ...);
  bool Resync(int i, const char* what);
  char Char();
  TextBuffer Extract(unsigned op, const TextBuffer& b, const std::string& m, std::string* expected);

  TextChoices& in_;
  MemoryDouble& memory_;
  TextStrings strings_;
  HMODULE libraryModule_;
  std::unique_ptr<TextBuffer> buffers_[kPool];
  std::string models_[kPool];
  std::map<unsigned, int> counts_;
  int mismatches_ = 0;
  bool broken_ = false;
};

}  // namespace test_support
