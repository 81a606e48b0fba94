// The words of tdctl's command lines (commands, transports, on and off, dialogs, states,
// formats) are taken in any case: batch users type STOP.
#pragma once

#include <string>

namespace tdctl {

// True when word is name, ASCII letters compared without regard to case. Only ASCII letters
// are folded, so that no byte of a double-byte character is taken for a letter.
bool IsWord(const std::string& word, const char* name);

}  // namespace tdctl
