// classify, odometer and refuel: the logbook's data from the command line,
// saved under the document's lock as a download saves, each change one entry
// of the history and refused in the closed period (model/logbook_changes.h).
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "cli_common.h"
#include "cli_history.h"
#include "document_command.h"
#include "commands.h"
#include "model/car.h"
#include "model/document_block.h"
#include "model/amount.h"
#include "model/document_file.h"
#include "model/logbook.h"
#include "model/logbook_changes.h"
#include "model/summary.h"
#include "model/text.h"
#include "model/timeutil.h"

namespace {

// --- classify ---------------------------------------------------------------------

const char kClassifyHelp[] =
    "Sets the purpose and/or the kind of the journeys that match: those whose\n"
    "local start date lies from --from to --to (both included), whose destination\n"
    "is TEXT exactly, and, with --only-unclassified, that have no kind yet.  Says\n"
    "on standard error how many journeys changed; the document is saved (under\n"
    "the lock a download takes, replaced only when written whole) when any did,\n"
    "with one entry in its history.  When one of them lies in the closed period,\n"
    "nothing changes and the status is 9.\n";

// The status 12 named in this text is kStatusReadingMisfit below; change the two together.
const char kOdometerHelp[] =
    "Adds a reading of the odometer (local time, whole km).  A journey's odometer\n"
    "at its start is the latest reading at or before its start plus the km of the\n"
    "journeys between; export and show give it.  Saved under the lock a download\n"
    "takes, with an entry in the history; a reading in the closed period is\n"
    "refused with status 9.  A reading lower than the one before it, or off the\n"
    "km driven since that one by more than 5 % (at least 50 km), is reported on\n"
    "standard error and not added (status 12) unless --force is given: an\n"
    "odometer can be replaced, so it is never refused outright.\n";

const char kRefuelHelp[] =
    "Adds a refuelling: its local time, the litres, the price in CZK with VAT, the\n"
    "place and whether the tank was filled up.  The average consumption is\n"
    "counted from one full tank to the next.  Saved under the lock a download\n"
    "takes, with an entry in the history; a refuelling in the closed period is\n"
    "refused with status 9.\n";

} // namespace

// The options are checked before the document is opened, so a wrong argument neither waits for the
// lock nor touches the file. The callback then builds the complete new details of each matching
// journey and hands them to ChangeJourneyDetails in one call, which gives the run its single
// history entry.
int CmdClassify(const Args& args)
{
    std::string file, fromText, toText, destination, purpose, kindName;
    bool onlyUnclassified = false;
    CCommandLine cl("classify", kClassifyHelp);
    cl.Positional("FILE", file, "the document");
    cl.Option("--from", "YYYY-MM-DD", fromText, "the first day of the journeys to set");
    cl.Option("--to", "YYYY-MM-DD", toText, "the last day of the journeys to set");
    cl.Option("--destination", "TEXT", destination, "only journeys to this destination");
    cl.Flag("--only-unclassified", onlyUnclassified, "only journeys without a kind yet");
    cl.Option("--purpose", "TEXT", purpose, "the purpose to set (at most 200 characters; empty removes it)");
    cl.Option("--kind", "business|private", kindName, "the kind to set");
    // A negative status from Parse means go on; zero or more ends the command with that status.
    if (const int status = cl.Parse(args); status >= 0)
        return status;
    const bool haveDestination = cl.Given("--destination");
    // Given tells an option left out from one given as empty text: an empty --purpose is a request
    // to clear the purpose, which purpose.empty() alone could not show.
    const bool havePurpose = cl.Given("--purpose");
    const bool haveKind = cl.Given("--kind");
    if (!havePurpose && !haveKind)
        return cl.Fail("give --purpose, --kind or both");
    SummaryPeriod period;
    // The first pair is spelled out so that the element type of the braced list can be deduced.
    // option is a plain C string, hence the std::string around it where it is compared by text.
    for (const auto& [option, text] : {std::pair{"--from", &fromText}, {"--to", &toText}}) {
        if (!cl.Given(option))
            continue;
        CDate d;
        if (!ParseDay(*text, d))
            return cl.Fail(std::string(option) + " " + *text + ": not a date YYYY-MM-DD that exists");
        (std::string(option) == "--from" ? period.from : period.to) = d;
    }
    JourneyKind kind = JourneyKind::Unclassified;
    if (haveKind && !KindFromName(kindName, kind))
        return cl.Fail("--kind " + kindName + ": not business or private");
    if (havePurpose) {
        const std::string why = CheckDetailText(purpose, kMaxPurpose, "Účel jízdy");
        if (!why.empty())
            return cl.Fail("--purpose: " + why);
    }

    // Set by the callback and printed after ChangeDocument returns 0, so a failed save reports no
    // count.
    int count = 0;
    const int status = ChangeDocument(file, [&](CCar& car) {
        const std::int64_t base = BaseInstant().GetTime();
        // An end not given becomes 0 or 99999999, below and above the key of any four-digit year,
        // so one comparison serves open and bounded periods. With --from after --to no key passes
        // and nothing changes.
        const int fromKey = period.from ? period.from->Key() : 0;
        const int toKey = period.to ? period.to->Key() : 99999999;
        std::vector<CDetailsChange> changes;
        int index = 0;
        for (const auto& j : car.m_journeys) {
            // Taken before any continue, so it remains the position in m_journeys even when
            // earlier journeys were skipped; the changes address journeys by it.
            const int at = index++;
            std::tm tm{};
            // m_start counts minutes from the base instant while this call takes seconds: a start
            // of 1440 becomes base + 86400, one day later. A start that cannot be converted is
            // passed over without a message.
            if (!ToLocalTm(base + 60 * static_cast<std::int64_t>(j->m_start), tm))
                continue;
            // The date as one number that sorts like the date: 5 March 2024 has tm_year 124 and
            // tm_mon 2, giving 20240000 + 300 + 5 = 20240305.
            const int key = (tm.tm_year + 1900) * 10000 + (tm.tm_mon + 1) * 100 + tm.tm_mday;
            if (key < fromKey || key > toKey)
                continue;
            // The stored destination is in code page 1250 and the argument is compared as UTF-8,
            // so without the conversion a name with Czech letters would not match. Case and spaces
            // count.
            if (haveDestination && Cp1250ToUtf8(j->m_destination) != destination)
                continue;
            const CJourneyDetails& now = j->m_details.Get();
            if (onlyUnclassified && now.Kind() != JourneyKind::Unclassified)
                continue;
            // Starting from a copy keeps the part that was not asked for: with --kind alone the
            // purpose stays.
            CJourneyDetails next = now;
            if (havePurpose)
                next.SetPurpose(purpose);
            if (haveKind)
                next.SetKind(kind);
            // A journey that already has the wanted values is not a change, so repeating the same
            // command reports 0 journeys.
            if (next == now)
                continue;
            changes.push_back({at, std::move(next)});
        }
        // All of them or none: one entry of the history.
        std::vector<CDetailsChange> before;
        std::string refusal;
        ChangeJourneyDetails(car, changes, before, refusal);
        if (!refusal.empty())
            return RefuseClosed(file, refusal);
        count = static_cast<int>(before.size());
        return 0;
    });
    if (status == 0)
        std::fprintf(stderr, "jizdopis-cli: %s: %d %s changed\n", file.c_str(), count,
                     count == 1 ? "journey" : "journeys");
    return status;
}

// A reading that does not fit the km driven, without --force.
constexpr int kStatusReadingMisfit = 12;

// The form of the time and of the km is checked first; the misfit check needs the other readings
// and the journeys, so it runs inside the callback, on the document as loaded under the lock.
int CmdOdometer(const Args& args)
{
    std::string file, at, km;
    bool force = false;
    CCommandLine cl("odometer", kOdometerHelp);
    cl.Positional("FILE", file, "the document");
    cl.Option("--at", "\"YYYY-MM-DD HH:MM\"", at, "when the odometer was read (local time)", true);
    cl.Option("--km", "N", km, "what it showed, in whole km", true);
    cl.Flag("--force", force, "add a reading that does not fit the km driven");
    if (const int status = cl.Parse(args); status >= 0)
        return status;
    COdometerReading reading;
    if (!ParseLocalMinutes(at, reading.m_at))
        return cl.Fail("--at " + at + ": not a local time YYYY-MM-DD HH:MM that exists");
    std::int64_t value = 0;
    if (auto v = ParseAmount(km, kKmAmount))
        value = *v;
    else
        return cl.Fail("--km " + km + ": not a whole number of km from 0 to " + std::to_string(kMaxOdometerKm));
    reading.m_km = static_cast<std::uint64_t>(value);
    return ChangeDocument(file, [&](CCar& car) {
        std::vector<COdometerReading> readings = car.m_odometer;
        // A reading in the closed period skips the misfit check, so the user sees the refusal that
        // applies and not advice to use --force.
        if (!IsClosed(car, reading.m_at)) {
            const std::string misfit = ReadingMisfitIfAdded(car, readings, reading);
            if (!misfit.empty()) {
                std::fprintf(stderr, "jizdopis-cli: %s: %s\n", file.c_str(), misfit.c_str());
                // With --force the misfit has still been reported above; only the stop is lifted.
                // The status returned here makes ChangeDocument leave before it saves.
                if (!force) {
                    std::fprintf(stderr,
                                 "jizdopis-cli: %s: odečet nebyl přidán; je-li správný (například po výměně "
                                 "tachometru), přidejte jej s --force\n",
                                 file.c_str());
                    return kStatusReadingMisfit;
                }
            }
        }
        readings.push_back(reading);
        std::string refusal;
        // False with an empty refusal is not an error: 0 is returned, and ChangeDocument sees from
        // the history whether there is anything to save.
        if (!ChangeOdometerReadings(car, std::move(readings), refusal) && !refusal.empty())
            return RefuseClosed(file, refusal);
        return 0;
    });
}

// The amounts are kept as whole numbers of small units, litres in thousandths and the price in
// hundredths of a crown: --litres 41,5 gives 41500 and --price 1650.50 gives 165050. Unlike an
// odometer reading, a refuelling is not compared with the km driven, so there is no --force.
int CmdRefuel(const Args& args)
{
    std::string file, at, litres, price, place;
    bool full = false;
    CCommandLine cl("refuel", kRefuelHelp);
    cl.Positional("FILE", file, "the document");
    cl.Option("--at", "\"YYYY-MM-DD HH:MM\"", at, "when (local time)", true);
    cl.Option("--litres", "L", litres, "litres, more than 0, up to 3 decimal places (a decimal comma is taken too)", true);
    cl.Option("--price", "P", price, "the price in CZK with VAT, up to 2 decimal places (a decimal comma too)", true);
    cl.Option("--place", "TEXT", place, "where (at most 100 characters)");
    cl.Flag("--full", full, "the tank was filled up");
    if (const int status = cl.Parse(args); status >= 0)
        return status;
    CRefuel refuel;
    if (!ParseLocalMinutes(at, refuel.m_at))
        return cl.Fail("--at " + at + ": not a local time YYYY-MM-DD HH:MM that exists");
    // Zero is tried first, under the same places and maximum but with the last field of the rule
    // false, to give it a message of its own. Text that does not parse yields an empty optional,
    // which is not equal to 0, and goes on to the general message below.
    if (ParseAmount(litres, AmountRule{kLitresAmount.places, kLitresAmount.max, false}) == std::int64_t{0})
        return cl.Fail("--litres " + litres + ": a refuelling takes more than 0 litres");
    if (auto v = ParseAmount(litres, kLitresAmount))
        refuel.m_millilitres = *v;
    else
        return cl.Fail("--litres " + litres + ": not a number up to " + std::to_string(kMaxMillilitres / 1000) +
                        " with at most 3 decimal places");
    if (auto v = ParseAmount(price, kPriceAmount))
        refuel.m_price = *v;
    else
        return cl.Fail("--price " + price + ": not a number up to " + std::to_string(kMaxPrice / 100) +
                        " with at most 2 decimal places");
    // Checked even when --place was not given: the place is optional, so the check has to accept
    // the empty string.
    const std::string why = CheckDetailText(place, kMaxPlace, "Místo");
    if (!why.empty())
        return cl.Fail("--place: " + why);
    refuel.m_place = place;
    refuel.m_fullTank = full;
    return ChangeDocument(file, [&](CCar& car) {
        std::vector<CRefuel> refuels = car.m_refuels;
        refuels.push_back(refuel);
        std::string refusal;
        if (!ChangeRefuels(car, std::move(refuels), refusal) && !refusal.empty())
            return RefuseClosed(file, refusal);
        return 0;
    });
}
