/*
 * Gives a new journey its start, from the clock or from the caller.
 */
#include "model/journey.h"

#include "model/timeutil.h"

std::int32_t CurrentStart()
{
    return StartFromTime(CTime::GetCurrentTime());
}

CJourney::CJourney() : m_start(CurrentStart()) {}

CJourney::CJourney(std::int32_t start) : m_start(start) {}
