#pragma once
#include "dialogs/journey_dialogs.h"

class CCar;
class CJourney;

// The journey information dialog (133): which journey a right click names,
// and the texts shown for it.

// The list index of the journey under a right click at window y with the
// view scrolled down by sy, or -1 for the header, a point below the page's
// last journey or an empty page.
int InfoJourneyIndex(const CCar& car, int y, int sy);

// The texts of the dialog for a journey with the given number (list index
// plus 1), as UTF-8 for the screen.
CInfoJourneyData JourneyInfo(const CJourney& journey, int number);

// Both steps: false when the click names no journey.
bool BuildJourneyInfo(const CCar& car, int y, int sy, CInfoJourneyData& data);
