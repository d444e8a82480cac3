/*
 * Checks that a car's history hangs together and still fits the car, and gathers what doesn't as
 * findings. VerifyHistory computes each entry's digest afresh and compares it with the prev of the
 * next entry, then compares the car's present state with the one in the last entry, and last looks
 * for the remembered and the wanted digest among those computed. A finding doesn't end the
 * checking, but the link and time checks between entries need r.Whole(). AddedToClosedSince
 * replays the closings to tell whether a printed book still holds.
 */
#include "model/history.h"

#include <algorithm>
#include <charconv>
#include <string>

#include "model/car.h"
#include "model/czech_plural.h"
#include "model/document_block.h"
#include "model/timeutil.h"

namespace {

bool IsZero(const CDigest& d)
{
    return std::all_of(d.begin(), d.end(), [](std::uint8_t b) { return b == 0; });
}

std::string Hex16(const CDigest& d) { return DigestHex(d).substr(0, 16); }

std::string EntryName(std::size_t index, const CHistoryEntry& e)
{
    // Entries are numbered from 1 for people: index 0 is "záznam č. 1".
    return "záznam č. " + std::to_string(index + 1) + " (" + IsoUtc(e.time) + ", " + e.action + ")";
}

} // namespace

// --- checking --------------------------------------------------------------------------

namespace {

// The closed day after entry e, given the one before it.
std::string ClosedAfter(const CHistoryEntry& e, const std::string& before)
{
    if (e.action == "close")
        return e.after;
    if (e.action == "reopen" || e.action == "restart")
        return {};
    return before;
}

// The journeys that downloads after entry `at` filed into the period that
// was closed at that entry.  A download's entry names the journeys it filed
// into the period closed at its time ("v uzavřeném období: N", then the
// first of them, each starting with its local "YYYY-MM-DD HH:MM"): all N
// count when that period reached no further than the one closed at `at`,
// else those named that start up to its end.
int AddedToClosedSince(const CHistory& h, std::size_t at)
{
    std::string printed;
    // The closed day isn't looked up but replayed from the first entry up to and including `at`.
    for (std::size_t i = 0; i <= at; ++i)
        printed = ClosedAfter(h.entries[i], printed);
    if (printed.empty())
        return 0;
    // The leading line break lets the marker match only at the start of a line, not in the first
    // line of the text.
    const std::string_view marker = "\nv uzavřeném období: ";
    // printed stays as it was at `at`, while closed follows the later entries.
    std::string closed = printed;
    int added = 0;
    for (std::size_t i = at + 1; i < h.entries.size(); ++i) {
        const CHistoryEntry& e = h.entries[i];
        if (e.action == "download") {
            const std::string_view after = e.after;
            const std::size_t m = after.find(marker);
            int n = 0;
            if (m != std::string_view::npos) {
                const std::string_view count = after.substr(m + marker.size());
                // Without a readable number n stays 0 and the download adds nothing.
                std::from_chars(count.data(), count.data() + count.size(), n);
            }
            // With printed 2026-03-31 and the same day closed, "5" adds 5 even if fewer journeys
            // are named. With 2026-06-30 closed, some of the 5 may lie after March, so only the
            // named ones dated up to 2026-03-31 are counted.
            if (n > 0 && !closed.empty() && closed <= printed) {
                added += n;
            } else if (n > 0) {
                std::string_view rest = after.substr(m + marker.size());
                while (true) {
                    // rest begins at the count itself; passing the first line break leads to the
                    // first named journey.
                    const std::size_t nl = rest.find('\n');
                    if (nl == std::string_view::npos)
                        break;
                    rest.remove_prefix(nl + 1);
                    if (rest.size() >= 10 && rest.substr(0, 10) <= std::string_view(printed))
                        ++added;
                }
            }
        }
        // Moved on only after the entry was handled: a download is judged by the period closed
        // before it.
        closed = ClosedAfter(e, closed);
    }
    return added;
}

} // namespace

// remembered is a whole digest, wanted the hex digits of one or just its beginning; each is
// checked only when given.
CVerifyResult VerifyHistory(const CCar& car, const std::optional<CDigest>& remembered, const std::string& wanted)
{
    CVerifyResult r;
    const CHistory& h = car.m_history;
    auto broken = [&r](std::string line) {
        r.status = CVerifyResult::Status::Broken;
        r.findings.push_back(std::move(line));
    };
    for (const std::string& p : car.m_block.damage.problems)
        broken("data za jízdami jsou poškozená: " + p);

    if (h.entries.empty()) {
        r.summary = "Soubor nemá historii změn.";
        if (remembered)
            broken("soubor měl historii změn (poslední otisk " + Hex16(*remembered) +
                   "…), teď žádnou nemá: uložil ho program, který ji nezná, nebo byla odstraněna");
        if (!wanted.empty())
            broken("soubor nemá historii změn, otisk " + wanted + " v ní tedy není");
        // The rest needs at least one entry: it uses entries.back() and digests.back().
        return r;
    }

    std::vector<CDigest> digests;
    digests.reserve(h.entries.size());
    for (std::size_t i = 0; i < h.entries.size(); ++i) {
        const CHistoryEntry& e = h.entries[i];
        if (i == 0) {
            // The first entry has nothing before it, so its prev is all zeros; only a "restart"
            // may point to an entry that isn't here.
            if (!IsZero(e.prev) && e.action != "restart")
                broken(EntryName(i, e) + " navazuje na záznam, který v souboru není: začátek historie byl odebrán");
        } else if (e.prev != digests.back() && r.Whole()) {
            // digests.back() is computed from the previous entry as it is now, so a change in that
            // entry shows up here, at its follower. Once something was found, further breaks in
            // the chain are not listed.
            broken(EntryName(i, e) + " nenavazuje na záznam před ním: záznamy byly odebrány, vloženy nebo "
                                     "přeházeny, nebo byl záznam před ním změněn");
        }
        // Equal times pass; only a step back is reported.
        if (i > 0 && e.time < h.entries[i - 1].time && r.Whole())
            broken(EntryName(i, e) + " má dřívější čas než záznam před ním (" + IsoUtc(h.entries[i - 1].time) +
                   "): záznamy se jen přidávají, čas nemůže jít zpět");
        digests.push_back(EntryDigest(e));
    }

    std::vector<std::uint32_t> now;
    const CDigest state = StateDigest(car, &now);
    // The state's digest decides whether anything differs; the fingerprints, one for each journey
    // in order, only help to say where.
    if (state != h.entries.back().state) {
        const std::size_t common = std::min(now.size(), h.fingerprints.size());
        std::size_t i = 0;
        // Stops at the first difference. With 5 journeys now and 7 recorded, all 5 alike, i ends
        // at 5 and the count is reported; a difference at index 2 names journey 3; with 7 now and
        // 5 recorded, journey 6 is named as the first one extra. When all fingerprints agree, the
        // difference lies outside them.
        while (i < common && now[i] == h.fingerprints[i])
            ++i;
        const std::int32_t limit = ClosedLimit(car);
        if (i < now.size() && (i < common || now.size() > h.fingerprints.size())) {
            const CJourney* j = car.m_journeys.GetAt(static_cast<int>(i));
            std::string line = "jízda č. " + std::to_string(i + 1) + " (" + DescribeJourney(*j) +
                               ") se liší od stavu, který zapsal poslední záznam historie: byla změněna mimo historii";
            // The limit itself is no longer in the closed period.
            if (j->m_start < limit)
                line += " (leží v uzavřeném období do " + CzechDay(h.ClosedDay()) + ")";
            broken(line);
        } else if (now.size() < h.fingerprints.size()) {
            broken("v souboru je jízd " + std::to_string(now.size()) + ", poslední záznam historie jich zná " +
                   std::to_string(h.fingerprints.size()) + ": jízdy byly odebrány mimo historii");
        } else {
            broken("nastavení auta nebo data k jízdám se liší od stavu, který zapsal poslední záznam historie: "
                   "byla změněna mimo historii");
        }
    }

    // Any place in the chain will do, since entries may have been added after the digest was
    // remembered.
    if (remembered && std::find(digests.begin(), digests.end(), *remembered) == digests.end())
        broken("historie nevede přes otisk " + Hex16(*remembered) +
               "…, který měl tento soubor, když ho tento program naposledy uložil: historie byla přepsána");
    if (!wanted.empty()) {
        std::string low = wanted;
        for (char& c : low)
            c = static_cast<char>(c >= 'A' && c <= 'F' ? c - 'A' + 'a' : c);
        // digests.size() stands for "not found"; the first match ends the search.
        std::size_t at = digests.size();
        for (std::size_t i = 0; i < digests.size() && at == digests.size(); ++i) {
            // Only as many digits as wanted has are compared, so the 16 printed by HistoryFooter
            // are enough.
            if (DigestHex(digests[i]).compare(0, low.size(), low) == 0)
                at = i;
        }
        if (at == digests.size())
            broken("historie nevede přes otisk " + wanted +
                   ": soubor dostal novou historii, nebo jde o jiný soubor, než k jakému otisk patří");
        else
            r.summary = "Otisk " + wanted + " je záznam č. " + std::to_string(at + 1) + ". ";
        if (at < digests.size()) {
            // A digest that is found proves only that the history leads through it; downloads may
            // since have put journeys into the period closed then.
            if (const int added = AddedToClosedSince(h, at); added > 0)
                broken("kniha vytištěná s otiskem " + wanted + " už neodpovídá: do uzavřeného období " +
                       CzechForm(added, "přibyla ", "přibyly ", "přibylo ") +
                       CzechCount(added, "jízda", "jízdy", "jízd"));
        }
    }
    const std::size_t n = h.entries.size();
    const char* noun = n == 1 ? " záznam" : n >= 2 && n <= 4 ? " záznamy" : " záznamů";
    // Appended, because the summary may already begin with the place of the wanted digest.
    r.summary += "Historie má " + std::to_string(n) + noun + ", poslední otisk " + DigestHex(digests.back()) + ".";
    return r;
}
