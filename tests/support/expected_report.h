#pragma once
// The report as the program writes it and as terminals show it: the label's
// bytes C4 E0 ED EE, "Дано" in Windows-1251, the code page the Linux program
// shows them in and the Windows one under a Cyrillic system; and the ASCII
// rest of each line.

#include <string>

namespace expected {

inline const std::string kLabelBytes = "\xC4\xE0\xED\xEE";
inline const std::string kLineRest1 = " : x = 1.5 , y = 2.2 , Q = 1.267 , Z = 2.033 , U = 3.700";
inline const std::string kLineRest2 = " : x = 2.6 , y = 0.2 , Q = 0.830 , Z = 0.573 , U = 2.800";

// Each line as the report driver hands it to the console writer: 60 bytes,
// then CR LF.
inline const std::string kLineBytes1 = kLabelBytes + kLineRest1 + "\r\n";
inline const std::string kLineBytes2 = kLabelBytes + kLineRest2 + "\r\n";

// The label's bytes as a UTF-8 terminal shows them, read in each ANSI code
// page: the Windows program's label under wine's Russian and C locales.
inline const std::string kLabelCyrillic = "Дано";  // code page 1251
inline const std::string kLabelLatin = "Äàíî";     // code page 1252

// The label in each terminal character set: its letters where the set has
// them, "????" in one without Cyrillic letters.
inline const std::string kLabelUtf8 = kLabelCyrillic;
inline const std::string kLabelKoi8r = "\xE4\xC1\xCE\xCF";
inline const std::string kLabelCp1251 = kLabelBytes;
inline const std::string kLabelIso8859_5 = "\xB4\xD0\xDD\xDE";
inline const std::string kLabelLatin1 = "????";
inline const std::string kLabelGb18030 = "\xA7\xA5\xA7\xD1\xA7\xDF\xA7\xE0";

// Both lines on a UTF-8 terminal.
inline const std::string kLine1 = kLabelUtf8 + kLineRest1;
inline const std::string kLine2 = kLabelUtf8 + kLineRest2;

}  // namespace expected
