/*
 * Decides which journeys are closed and carries out closing and reopening. No flag is kept for a
 * closed period: it is derived from the history, where ClosePeriod and ReopenPeriod record "close"
 * and "reopen" entries and ClosedLimit turns the latest closing day into a start minute.
 * Everything else compares journeys with that limit. A history that cannot be read counts as
 * closing everything, until a reopening with a reason starts a new chain.
 */
#include "model/history.h"

#include <algorithm>
#include <cstdio>
#include <string>

#include "model/car.h"
#include "model/czech_plural.h"
#include "model/timeutil.h"

// --- closed periods ------------------------------------------------------------------

bool HistoryUnreadable(const CCar& car)
{
    return car.m_block.damage.MayHaveLost(kHistoryTag) && !car.m_history.unreadRestart;
}

std::string UnreadableHistoryRefusal()
{
    return "Historii změn dokumentu nejde přečíst (data za jízdami jsou poškozená), takže nelze poznat, "
           "které období je uzavřené; dokud se to nevyřeší, žádná změna se neuloží. Obnovte soubor ze zálohy, "
           "nebo otevřete období příkazem „Otevřít období...“ v nabídce Auto a uveďte důvod: nová historie "
           "pak začne záznamem, že dosavadní historie se ztratila.";
}

std::string LatestClosingDay()
{
    // The day after the closing day must begin within the 32-bit minutes
    // of a journey's start (2000-01-01 plus 2^31 minutes is in January 6083).
    static const std::string latest = [] {
        // Worked out on the first call and kept. It tries the latest day first, so the first one
        // whose following midnight StartFromLocal accepts is the answer; if none in that month
        // fits, the last day of the month before is taken.
        std::int32_t limit = 0;
        for (int d = 31; d > 0; --d) {
            if (StartFromLocal(6083, 1, d + 1, 0, 0, limit)) {
                char text[16];
                std::snprintf(text, sizeof text, "6083-01-%02d", d);
                return std::string(text);
            }
        }
        return std::string("6082-12-31");
    }();
    return latest;
}

std::int32_t ClosedLimit(const CCar& car)
{
    // This must come first: an unreadable history may show no closing at all, and the code below
    // would then report everything as open.
    if (HistoryUnreadable(car))
        return INT32_MAX;
    CDate d;
    std::int32_t limit = 0;
    // The limit is the midnight after the closing day, which makes that day itself closed. The day
    // is passed one higher without regard to the month's end, so 2025-12-31 asks for December 32
    // and relies on StartFromLocal to carry it over.
    if (!ParseDay(car.m_history.ClosedDay(), d) || !StartFromLocal(d.year, d.month, d.day + 1, 0, 0, limit))
        return INT32_MIN;
    return limit;
}

bool IsClosed(const CCar& car, std::int32_t start) { return start < ClosedLimit(car); }

std::string CzechDay(const std::string& iso)
{
    CDate d;
    // Text that is no date, the empty one included, comes back unchanged, so messages can quote
    // it.
    if (!ParseDay(iso, d))
        return iso;
    return std::to_string(d.day) + ". " + std::to_string(d.month) + ". " + std::to_string(d.year);
}

std::string ClosedRefusal(const CCar& car)
{
    if (HistoryUnreadable(car))
        return UnreadableHistoryRefusal();
    return "Období do " + CzechDay(car.m_history.ClosedDay()) +
           " je uzavřené: jízdy v něm ani jejich údaje nelze přidávat, měnit ani mazat, "
           "aby kniha jízd zůstala průkazná. Je-li změna opravdu nutná, otevřete období příkazem "
           "„Otevřít období...“ v nabídce Auto a uveďte důvod; otevření se zapíše do historie změn.";
}

bool ClosePeriod(CCar& car, const std::string& day, std::string& message)
{
    CDate d;
    if (!ParseDay(day, d)) {
        message = "Datum uzavření „" + day + "“ není platné datum ve tvaru RRRR-MM-DD.";
        return false;
    }
    // Refused here because the period closed so far is unknown, and the comparison with it below
    // would mean nothing.
    if (HistoryUnreadable(car)) {
        message = UnreadableHistoryRefusal();
        return false;
    }
    std::int32_t limit = 0;
    // Days written as YYYY-MM-DD sort as text in the order of the calendar, so plain string
    // comparison is enough here and below.
    if (day > LatestClosingDay() || !StartFromLocal(d.year, d.month, d.day + 1, 0, 0, limit)) {
        message = "Období do " + CzechDay(day) + " nelze uzavřít: dokument umí uzavřít nejvýš období do " +
                  CzechDay(LatestClosingDay()) + ".";
        return false;
    }
    const std::string was = car.m_history.ClosedDay();
    // The same day is refused as well as an earlier one; moving the limit back has to go through
    // ReopenPeriod, which demands a reason.
    if (!was.empty() && day <= was) {
        message = "Období je už uzavřené do " + CzechDay(was) +
                  ". Dřívější datum by část uzavřeného období otevřelo: otevřete je s uvedením důvodu "
                  "a uzavřete znovu.";
        return false;
    }
    // ClosedDay reads the closing day back from the entry's after, so day has to stand there, in
    // this form.
    RecordChange(car, CHistoryChange{"close", 0, was, day, std::nullopt});
    return true;
}

SClosingCheck CheckClosing(const CCar& car, const std::string& day)
{
    SClosingCheck c;
    CDate d;
    std::int32_t limit = 0;
    if (!ParseDay(day, d) || !StartFromLocal(d.year, d.month, d.day + 1, 0, 0, limit))
        return c;
    // Counts starts from the present limit up to, but not including, the new one. With nothing
    // closed the lower bound is INT32_MIN and takes in all earlier journeys. Call it before
    // closing: afterwards both bounds are equal and the count is 0.
    const std::int32_t from = ClosedLimit(car);
    for (const auto& j : car.m_journeys) {
        if (j->m_start < from || j->m_start >= limit)
            continue;
        ++c.journeys;
        const CJourneyDetails& details = j->m_details.Get();
        const bool unclassified = details.Kind() == JourneyKind::Unclassified;
        const bool noPurpose = details.Purpose().empty();
        c.unclassified += unclassified;
        c.noPurpose += noPurpose;
        // A journey lacking both counts once here but in both sums above: one without a kind and
        // one without either give unclassified 2, noPurpose 1, unfinished 2.
        c.unfinished += unclassified || noPurpose;
    }
    return c;
}

std::string ClosingCheckText(const SClosingCheck& c, const std::string& day)
{
    std::string text = std::string("K uzavření do ") + CzechDay(day) + " " + CzechForm(c.journeys, "je", "jsou", "je") +
                       " " + CzechCount(c.journeys, "jízda", "jízdy", "jízd");
    if (c.journeys == 0)
        return text + ".";
    if (c.unfinished == 0)
        return text + (c.journeys == 1 ? ", zařazená a s účelem jízdy." : ", všechny zařazené a s účelem jízdy.");
    // The two numbers in brackets may add up to more than the first, since a journey can lack
    // both.
    return text + ", z toho " + CzechCount(c.unfinished, "nezařazená", "nezařazené", "nezařazených") +
           " nebo bez účelu jízdy (bez druhu jízdy " + CzechNumber(c.unclassified) + ", bez účelu " +
           CzechNumber(c.noPurpose) + ").";
}

std::string ClosedStatusText(const SClosingCheck& c, const std::string& day)
{
    return "Období do " + CzechDay(day) + " je uzavřené (uzavřeno " + CzechCount(c.journeys, "jízda", "jízdy", "jízd") +
           ").";
}

bool ReopenPeriod(CCar& car, const std::string& reason, std::string& message)
{
    if (HistoryUnreadable(car)) {
        if (reason.find_first_not_of(" \t\r\n") == std::string::npos) {
            message = "Otevření období nad historií, kterou nejde přečíst, potřebuje důvod; zapíše se do nové "
                      "historie změn.";
            return false;
        }
        // Must be set before RecordChange, which takes it as the sign to write the restart entry
        // ahead of the reopen entry and then clears it.
        car.m_history.unreadRestart =
            "Historii změn v souboru nešlo přečíst (data za jízdami byla poškozená); dosavadní historie i "
            "uzavřené období se ztratily a nová historie začíná zde." +
            (car.m_history.lostHead
                 ? " Poslední známý otisk dosavadní historie: " + DigestHex(*car.m_history.lostHead) + "."
                 : std::string());
        RecordChange(car, CHistoryChange{"reopen", 0, "(neznámé: historie nešla přečíst)", "", reason});
        return true;
    }
    const std::string was = car.m_history.ClosedDay();
    if (was.empty()) {
        message = "Žádné období není uzavřené.";
        return false;
    }
    // A reason of blanks alone counts as none. The text is recorded untrimmed otherwise.
    if (reason.find_first_not_of(" \t\r\n") == std::string::npos) {
        message = "Otevření uzavřeného období potřebuje důvod; zapíše se do historie změn.";
        return false;
    }
    RecordChange(car, CHistoryChange{"reopen", 0, was, "", reason});
    return true;
}
