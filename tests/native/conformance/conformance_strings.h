// Identifiers of the conformance test's string resources.
#pragma once

#define kConformanceLetters  2001
#define kConformanceHiragana 2002
#define kConformanceMixed    2003
#define kConformanceKatakana 2004
