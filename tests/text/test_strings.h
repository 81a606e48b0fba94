// Identifiers of the test program's string resources, named for their lengths in bytes.
#pragma once

#define kString10      1001
#define kString254     1002
#define kString255     1003
#define kString600     1004
// 254 and 510 letters followed by one double-byte character (U+3042, two bytes in code page 932).
#define kString254Kana 1005
#define kString510Kana 1006
#define kStringMissing 1999
