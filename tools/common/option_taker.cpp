#include "common/option_taker.h"

namespace tool_options {
namespace {

constexpr char kDashes[] = "--";

}  // namespace

size_t TakeOption(const Words& words, size_t at, const char* name, Takes takes, Item* item) {
  const std::string& word = words[at];
  const std::string option = kDashes + std::string(name);
  if (word.compare(0, option.size(), option) != 0) return 0;
  item->word = word;
  if (word.size() == option.size()) {
    if (takes != Takes::kValue) return 1;
    if (at + 1 == words.size()) {
      item->missing = true;
      return 1;
    }
    item->hasValue = true;
    item->value = words[at + 1];
    return 2;
  }
  // A longer word is this option only with its value after '=': "--quietly" is another word.
  if (takes == Takes::kNothing || word[option.size()] != '=') return 0;
  item->hasValue = true;
  item->value = word.substr(option.size() + 1);
  return 1;
}

}  // namespace tool_options
