// What tdctl can see of the manager from outside: whether a window of its class exists (looking
// sends nothing, so it cannot hang on a manager that takes no messages), and whether that
// window's thread takes messages at all.
#pragma once

namespace tdctl {

bool ManagerWindowExists();

// The manager's window asked for nothing (WM_NULL), with a bound of milliseconds: kNoWindow
// when there is none, kAnswers when its thread took the message, kSilent when it did not in
// time (a manager that is hung, or busy inside one message without taking others).
enum class Reach { kNoWindow, kSilent, kAnswers };
Reach ReachManager(unsigned long milliseconds);

}  // namespace tdctl
