/*
 * Walks the word and the null-terminated name in step.
 */
#include "words.h"

namespace tdctl {
namespace {

char FoldAscii(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

}  // namespace

bool IsWord(const std::string& word, const char* name) {
  size_t i = 0;
  for (; i < word.size(); ++i) {
    // The '\0' test keeps a NUL inside word from matching name's terminator.
    if (name[i] == '\0' || FoldAscii(word[i]) != FoldAscii(name[i])) return false;
  }
  // Rejects a mere prefix, such as "sto" for "stop".
  return name[i] == '\0';
}

}  // namespace tdctl
