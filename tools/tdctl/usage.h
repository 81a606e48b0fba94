// tdctl's usage and help texts.
#pragma once

#include <cstdio>
#include <string>

#include "commands.h"

namespace tdctl {

// The general usage: the command list and the exit codes.
void PrintUsage(FILE* out);

// 'tdctl help <command>': its usage line and details.
void PrintHelp(const Command& command, FILE* out);

// Refuses a command line: "tdctl: <message>" and the command's usage (the command list when
// command is null) on stderr. Returns kExitUsage.
int UsageError(const Command* command, const std::string& message);

// The usage error for an argument the command does not take.
int UnexpectedArgument(const Command& command, const std::string& argument);

}  // namespace tdctl
