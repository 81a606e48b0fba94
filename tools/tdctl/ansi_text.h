// tdctl's texts are in the ANSI code page, as the library's are; where a text has to be
// compared with the registry's wide text, or written as JSON's \uXXXX, it goes through UTF-16.
#pragma once

#include <string>

namespace tdctl {

// The text's characters in the ANSI code page as UTF-16.
std::wstring AnsiToWide(const std::string& text);

}  // namespace tdctl
