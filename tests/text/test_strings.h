// Identifiers of the test program's string resources, named for their lengths in bytes.
#pragma once

#define kString10      1001
#define kString254     1002
#define kString255     1003
#define kString600     1004
#define kStringMissing 1999
