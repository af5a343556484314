#pragma once
// The report as a terminal shows it: the label's bytes C4 E0 ED EE in the
// ANSI code page the build is configured for, as each terminal character set
// has them ("????" where the set lacks the letters), and the ASCII rest of
// each line.

#include <string>

namespace expected {

// The label's bytes as a UTF-8 terminal shows them, read in each ANSI code
// page: the Windows program's label under wine's Russian and C locales.
inline const std::string kLabelCyrillic = "Дано";  // code page 1251
inline const std::string kLabelLatin = "Äàíî";     // code page 1252

#if CALC_ANSI_CODE_PAGE == 1251
inline constexpr bool kCyrillicBuild = true;
#elif CALC_ANSI_CODE_PAGE == 1252
inline constexpr bool kCyrillicBuild = false;
#else
#error "the expected labels are written for code pages 1251 and 1252"
#endif

// The label in each terminal character set: its letters where the set has
// them, "????" in a set of the other script.
inline const std::string kLabelUtf8 = kCyrillicBuild ? kLabelCyrillic : kLabelLatin;
inline const std::string kLabelKoi8r = kCyrillicBuild ? "\xE4\xC1\xCE\xCF" : "????";
inline const std::string kLabelCp1251 = kCyrillicBuild ? "\xC4\xE0\xED\xEE" : "????";
inline const std::string kLabelIso8859_5 = kCyrillicBuild ? "\xB4\xD0\xDD\xDE" : "????";
inline const std::string kLabelLatin1 = kCyrillicBuild ? "????" : "\xC4\xE0\xED\xEE";
// A multibyte set that has both scripts' letters.
inline const std::string kLabelGb18030 = kCyrillicBuild
                                             ? "\xA7\xA5\xA7\xD1\xA7\xDF\xA7\xE0"
                                             : "\x81\x30\x87\x32\xA8\xA4\xA8\xAA\x81\x30\x8A\x36";

inline const std::string kLineRest1 = " : x = 1.5 , y = 2.2 , Q = 1.267 , Z = 2.033 , U = 3.700";
inline const std::string kLineRest2 = " : x = 2.6 , y = 0.2 , Q = 0.830 , Z = 0.573 , U = 2.800";

// Both lines on a UTF-8 terminal, as this build writes them.
inline const std::string kLine1 = kLabelUtf8 + kLineRest1;
inline const std::string kLine2 = kLabelUtf8 + kLineRest2;

// Both lines on a UTF-8 terminal, the label read in code page 1251.
inline const std::string kCyrillicLine1 = kLabelCyrillic + kLineRest1;
inline const std::string kCyrillicLine2 = kLabelCyrillic + kLineRest2;

}  // namespace expected
