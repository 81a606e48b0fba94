// TextBuffer driven by the input through the text model that the tests under Wine share
// (tests/support/text_model.h), in code page 1252 or 932, with the memory double in place of the
// memory seam and string resources of lengths around the loads' sizes, made from the input.
// Besides the double's count, the stand-ins' own count of live blocks must match the blocks the
// buffers own after every operation, so that no block is taken around the seam.
#include <map>
#include <string>

#include "fuzz_support.h"
#include "memory_double.h"
#include "text_model.h"

namespace {

using fuzz::Finding;

// The input as the model's choices.
class InputChoices : public test_support::TextChoices {
 public:
  explicit InputChoices(fuzz::Input& in) : in_(in) {}
  bool Empty() override { return in_.Empty(); }
  unsigned Below(unsigned n) override { return in_.Below(n); }
  int Between(int lo, int hi) override { return in_.Between(lo, hi); }
  bool Flag() override { return in_.Flag(); }
  DWORD Word() override { return in_.Any<DWORD>(); }
  char LeadByte() override { return in_.LeadByte(); }
  std::string Text(int largest) override { return in_.Text(largest); }

 private:
  fuzz::Input& in_;
};

constexpr int kSteps = 64;
constexpr UINT kFirstString = 100;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const unsigned char* data, size_t size) {
  fuzz::Input in(data, size);
  shim::SetCodePage(fuzz::CodePageOf(in));
  test_support::TextStrings strings;
  strings.module = shim::ResourceModule();
  strings.first = kFirstString;
  const int count = in.Between(0, 4);
  for (int k = 0; k < count; ++k) strings.texts[kFirstString + k] = in.Text(800, true);
  shim::SetStrings(strings.texts);
  {
    test_support::MemoryDouble memory;
    InputChoices choices(in);
    test_support::TextModel model(choices, memory, strings);
    model.afterStep = [](int owned, const char* what) {
      if (shim::LiveBlocks() != owned) {
        Finding("%s: %d live blocks, %d owned by the buffers", what, shim::LiveBlocks(), owned);
      }
    };
    model.Run(kSteps);
  }
  if (shim::LiveBlocks() != 0) Finding("%d blocks left behind", shim::LiveBlocks());
  return 0;
}
