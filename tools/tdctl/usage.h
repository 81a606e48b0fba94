// tdctl's usage and help texts.
#pragma once

#include <cstdio>

#include "commands.h"

namespace tdctl {

// The general usage: the command list and the exit codes.
void PrintUsage(FILE* out);

// 'tdctl help <command>': its usage line and details.
void PrintHelp(const Command& command, FILE* out);

}  // namespace tdctl
