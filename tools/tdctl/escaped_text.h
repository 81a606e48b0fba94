// Stored texts (a program path, what a start would make of it) in tdctl's output for people and
// in kv. Such a text can hold any byte; one that could break a line, start a terminal's control
// sequence or lose its edges is written in quotes with backslash escapes, so that what is
// printed cannot pass for tdctl's own lines and can be turned back into the stored bytes.
#pragma once

#include <string>

namespace tdctl {

enum class Escaping {
  kText,  // for people: characters of the ANSI code page stay as they are
  kKv,    // for programs: ASCII only, whatever decoding the reader applies
};

// The value as it stands in the output. A plain value stands as it is stored; any other is
// written in double quotes, with \\ for a backslash, \" for a double quote, \t \n \r, and \xHH
// (two upper-case hex digits) for any other byte below 0x20, for 0x7F, and for a byte of 0x80 or
// more: in kv every such byte, in text one that is no character of the ANSI code page or is a
// C1 control character there (a double-byte character is kept whole). A value is plain when it
// holds none of these bytes, does not begin with a double quote, and neither begins nor ends
// with a space.
std::string Escaped(const std::string& value, Escaping escaping);

}  // namespace tdctl
