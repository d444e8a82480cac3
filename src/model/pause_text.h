#pragma once
#include <string>

class CJourney;

// A journey's pause as people see it.  The unit's pause text is the place
// with "_h:m" appended (CJourney::m_pause, Windows-1250).

// Splits the pause text at its first underscore: the place keeps its length
// (the underscore and what follows become blanks), the length is what
// follows the underscore.  A lone trailing underscore stays, with an empty
// length; a text without an underscore is all place.  As the journey's
// information dialog shows them.
void SplitPause(const std::string& pause, std::string& place, std::string& length);

// The pause in one line (UTF-8) where the information dialog shows one (a
// journey of type P): "Oběd, 0:44", or the length alone when there is no
// place ("0:0" too: the unit says the pause was that long).  Empty for every
// other journey, as the dialog leaves its pause lines blank.
std::string PauseForPeople(const CJourney& journey);
