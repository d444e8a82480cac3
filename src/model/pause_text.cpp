/*
 * Makes one display line of a journey's pause text: the text is split and trimmed while still in
 * Windows-1250, one byte to a character, and the two parts are converted to UTF-8 afterwards.
 */
#include "model/pause_text.h"

#include "model/journey.h"
#include "model/text.h"

void SplitPause(const std::string& pause, std::string& place, std::string& length)
{
    place = pause;
    length.clear();
    const std::size_t k = place.find('_');
    if (k == std::string::npos || k + 1 >= place.size())
        return;
    length = place.substr(k + 1);
    // Blanks run to the end, not just over the underscore: "Brno_0:44" becomes "Brno" and five
    // blanks.
    for (std::size_t i = k; i < place.size(); ++i)
        place[i] = ' ';
}

std::string PauseForPeople(const CJourney& journey)
{
    if (journey.m_type != 'P')
        return {};
    std::string place, length;
    SplitPause(journey.m_pause, place, length);
    const std::size_t end = place.find_last_not_of(' ');
    place.erase(end == std::string::npos ? 0 : end + 1);
    const std::size_t begin = place.find_first_not_of(' ');
    place.erase(0, begin == std::string::npos ? place.size() : begin);
    std::string out = Cp1250ToUtf8(place);
    if (!length.empty())
        out += (out.empty() ? "" : ", ") + Cp1250ToUtf8(length);
    return out;
}
