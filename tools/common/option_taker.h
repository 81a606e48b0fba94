// The one reading of options on the command lines of the project's tools: "--name" alone,
// "--name=value", and "--name value". Each tool lists its options in a table (rows with a name
// and what the option takes); TakeOptions goes through the words once and hands back, in their
// order, each option it found with its value and each word that is none of them, so that the
// tool words its own messages and keeps its own order of refusals.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace tool_options {

using Words = std::vector<std::string>;

// What an option takes after its name.
enum class Takes {
  kNothing,     // "--name" alone; "--name=..." is not this option
  kValue,       // "--name=value", or "--name value" with the next word as the value, whatever it is
  kMaybeValue,  // "--name" or "--name=value"; the next word is never its value
};

// A word that is none of the table's options.
constexpr size_t kNoOption = static_cast<size_t>(-1);

// One word, or an option with its value (two words for "--name value").
struct Item {
  size_t option = kNoOption;  // the row of the table; kNoOption for any other word
  std::string word;           // the (first) word as given
  bool hasValue = false;      // a value was given; it may be empty ("--name=")
  bool missing = false;       // kValue at the last word, with nothing after it
  std::string value;
};

// Whether words[at] is the option name (without its leading "--") that takes what takes says;
// when it is, fills in item (all but its row) and returns the number of words it uses.
// Returns 0 for any other word.
size_t TakeOption(const Words& words, size_t at, const char* name, Takes takes, Item* item);

// The words as options of rows (each with .name, without the leading "--", and .takes) and
// other words, in their order. Names are compared exactly, case included.
template <typename Row>
std::vector<Item> TakeOptions(const Words& words, const Row* rows, size_t count) {
  std::vector<Item> items;
  for (size_t at = 0; at < words.size();) {
    Item item;
    size_t used = 0;
    for (size_t row = 0; row < count && used == 0; ++row) {
      used = TakeOption(words, at, rows[row].name, rows[row].takes, &item);
      if (used != 0) item.option = row;
    }
    if (used == 0) {
      item.word = words[at];
      used = 1;
    }
    items.push_back(item);
    at += used;
  }
  return items;
}

template <typename Row, size_t N>
std::vector<Item> TakeOptions(const Words& words, const Row (&rows)[N]) {
  return TakeOptions(words, rows, N);
}

}  // namespace tool_options
