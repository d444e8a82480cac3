#pragma once
// Journeys downloaded by the tool, added to a document file under its lock.
#include <string>

class CCar;

// How many downloaded journeys were added and how many the document held.
struct SAdded {
    int added = 0;
    int already = 0;
};

// Adds the journeys of got to the document at path under its lock: the
// document is read again, so that journeys another download saved meanwhile
// stay.  Unless keepDuplicates, a journey the document held before is left
// out.  A document that gains nothing is left as it is, unless it is new
// (create).  When saving fails the journeys go to a rescue file.  0 or 1.
int AddToDocument(const std::string& path, const CCar& got, bool keepDuplicates, bool create, SAdded& counts);
