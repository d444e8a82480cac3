/*
 * Each setter passes its change to the model and, only when the model reports a change, marks the
 * document modified and notifies the listener. The model's reason goes out through the optional
 * refusal string, which is overwritten on success too, so no old text stays in it. Without a car
 * nothing changes and the reason is empty.
 */
#include "doc/logbook_edit.h"

#include "doc/jizdopis_doc.h"

namespace {

void Changed(CJizdopisDoc& doc, LogbookChange kind)
{
    // Set before the listener runs, so a listener that asks IsModified already gets true.
    doc.SetModifiedFlag(true);
    if (doc.logbookChanged)
        doc.logbookChanged(kind);
}

void Tell(std::string* out, std::string refusal)
{
    if (out)
        *out = std::move(refusal);
}

} // namespace

std::vector<CDetailsChange> SetJourneyDetails(CJizdopisDoc& doc, const std::vector<CDetailsChange>& changes,
                                              std::string* refusal)
{
    std::vector<CDetailsChange> before;
    std::string why;
    if (doc.m_car && ChangeJourneyDetails(*doc.m_car, changes, before, why))
        Changed(doc, LogbookChange::JourneyDetails);
    Tell(refusal, std::move(why));
    return before;
}

bool SetCarMake(CJizdopisDoc& doc, const std::string& make, std::string* refusal)
{
    std::string why;
    const bool changed = doc.m_car && ChangeMake(*doc.m_car, make, &why);
    // Written before the early return, so a refused make still reports its reason.
    Tell(refusal, std::move(why));
    if (!changed)
        return false;
    Changed(doc, LogbookChange::Make);
    return true;
}

bool SetOdometerReadings(CJizdopisDoc& doc, std::vector<COdometerReading> readings, std::string* refusal)
{
    std::string why;
    const bool changed = doc.m_car && ChangeOdometerReadings(*doc.m_car, std::move(readings), why);
    if (changed)
        Changed(doc, LogbookChange::OdometerReadings);
    Tell(refusal, std::move(why));
    return changed;
}

bool SetRefuels(CJizdopisDoc& doc, std::vector<CRefuel> refuels, std::string* refusal)
{
    std::string why;
    const bool changed = doc.m_car && ChangeRefuels(*doc.m_car, std::move(refuels), why);
    if (changed)
        Changed(doc, LogbookChange::Refuels);
    Tell(refusal, std::move(why));
    return changed;
}
