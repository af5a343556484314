#pragma once
// The report as a terminal shows it: the label's bytes C4 E0 ED EE in the
// ANSI code page the build is configured for, as each terminal character set
// has them ("????" where the set lacks the letters), and the ASCII rest of
// each line.

#include <string>

namespace expected {

#if CALC_ANSI_CODE_PAGE == 1251
inline const std::string kLabelUtf8 = "Дано";
inline const std::string kLabelKoi8r = "\xE4\xC1\xCE\xCF";
inline const std::string kLabelCp1251 = "\xC4\xE0\xED\xEE";
inline const std::string kLabelIso8859_5 = "\xB4\xD0\xDD\xDE";
inline const std::string kLabelLatin1 = "????";
#elif CALC_ANSI_CODE_PAGE == 1252
inline const std::string kLabelUtf8 = "Äàíî";
inline const std::string kLabelKoi8r = "????";
inline const std::string kLabelCp1251 = "????";
inline const std::string kLabelIso8859_5 = "????";
inline const std::string kLabelLatin1 = "\xC4\xE0\xED\xEE";
#else
#error "the expected labels are written for code pages 1251 and 1252"
#endif

inline const std::string kLineRest1 = " : x = 1.5 , y = 2.2 , Q = 1.267 , Z = 2.033 , U = 3.700";
inline const std::string kLineRest2 = " : x = 2.6 , y = 0.2 , Q = 0.830 , Z = 0.573 , U = 2.800";

}  // namespace expected
