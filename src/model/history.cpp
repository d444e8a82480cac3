/*
 * Computes the SHA-256 digests that chain a document's history and tie it to the document's
 * contents, and appends the entries. A change is made to the car first and then passed to
 * RecordChange, which hashes the car with StateDigest, links the new entry to the digest of the
 * last one and keeps the journeys' fingerprints beside it. A download reports its journeys to a
 * CFilingLog, which ends in one RecordChange; ClosedFilingWarning then reads the same log. The
 * hashed layouts must stay as they are, or digests already stored stop matching.
 */
#include "model/history.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <utility>

#include "model/archive.h"
#include "model/car.h"
#include "model/czech_plural.h"
#include "model/document_block.h"
#include "model/fnv1a.h"
#include "model/text.h"
#include "model/timeutil.h"

namespace {


std::int64_t SystemClock() { return static_cast<std::int64_t>(std::time(nullptr)); }
// RecordChange reads the time through this pointer, so SetHistoryClock can swap the clock; passing
// null puts SystemClock back.
std::int64_t (*g_clock)() = SystemClock;

// Fixed-form pieces of the digests: little-endian numbers, texts with their
// length before them.
class CDigestInput {
public:
    explicit CDigestInput(CSha256& sha) : m_sha(sha) {}
    void U8(std::uint8_t v) { m_sha.Update(&v, 1); }
    void U32(std::uint32_t v)
    {
        // Split by shifts, not copied from memory, so the digest is the same on any byte order:
        // 0x01020304 goes in as 04 03 02 01.
        const std::uint8_t b[4] = {static_cast<std::uint8_t>(v), static_cast<std::uint8_t>(v >> 8),
                                   static_cast<std::uint8_t>(v >> 16), static_cast<std::uint8_t>(v >> 24)};
        m_sha.Update(b, 4);
    }
    void U64(std::uint64_t v)
    {
        U32(static_cast<std::uint32_t>(v));
        U32(static_cast<std::uint32_t>(v >> 32));
    }
    void Text(std::string_view s)
    {
        // The length keeps neighbouring texts apart: without it "ab", "c" and "a", "bc" would hash
        // alike.
        U64(s.size());
        m_sha.Update(s);
    }
    void Digest(const CDigest& d) { m_sha.Update(d.data(), d.size()); }

private:
    CSha256& m_sha;
};

} // namespace

// --- digests -----------------------------------------------------------------------

CDigest EntryDigest(const CHistoryEntry& e)
{
    CSha256 sha;
    CDigestInput in(sha);
    // This label differs from the one in StateDigest, so the two kinds of digest never hash the
    // same input. The order of the fields is part of the format. Because prev is hashed too,
    // altering an old entry changes its digest, which then disagrees with the prev stored in the
    // entry after it.
    in.Text("Jizdopis history entry 1");
    in.Digest(e.prev);
    in.Digest(e.state);
    in.U64(static_cast<std::uint64_t>(e.time));
    in.Text(e.user);
    in.Text(e.host);
    in.Text(e.action);
    in.U64(static_cast<std::uint64_t>(e.journey));
    in.Text(e.before);
    in.Text(e.after);
    // The flag tells a missing reason from an empty one: missing hashes a single 0, empty hashes 1
    // and then a length of 0.
    in.U8(e.reason ? 1 : 0);
    if (e.reason)
        in.Text(*e.reason);
    return sha.Final();
}

CDigest CHistory::Head() const
{
    return entries.empty() ? CDigest{} : EntryDigest(entries.back());
}

std::string CHistory::ClosedDay() const
{
    // Goes from the newest entry back, so the latest of the three actions decides: after close
    // 2025-12-31, reopen, close 2025-11-30 the answer is 2025-11-30.
    for (auto it = entries.rbegin(); it != entries.rend(); ++it) {
        if (it->action == "close")
            return it->after;
        if (it->action == "reopen" || it->action == "restart")
            return {};
    }
    return {};
}

std::uint32_t JourneyFingerprint(const CJourney& j)
{
    // FNV-1a over the journey's values: only to tell which journey differs.
    CFnv1a hash;
    auto add = [&hash](const void* p, std::size_t n) { hash.Add(p, n); };
    // The numbers are hashed as they lie in memory, so unlike the digests this value depends on
    // the machine's byte order.
    add(&j.m_type, 1);
    add(&j.m_start, 4);
    add(&j.m_distance, 4);
    add(&j.m_duration, 4);
    // The length marks where the destination ends and the driver begins; the driver comes last and
    // needs none.
    const std::uint32_t n = static_cast<std::uint32_t>(j.m_destination.size());
    add(&n, 4);
    add(j.m_destination.data(), j.m_destination.size());
    add(j.m_driver.data(), j.m_driver.size());
    // Folds the upper half into the lower, so that all 64 bits affect the 32 that are kept.
    return static_cast<std::uint32_t>(hash.h ^ (hash.h >> 32));
}

CDigest StateDigest(const CCar& car, std::vector<std::uint32_t>* fingerprints)
{
    CSha256 sha;
    CDigestInput in(sha);
    in.Text("Jizdopis document state 1");
    in.Text(car.m_plate);
    in.U64(static_cast<std::uint64_t>(car.m_workFrom.GetTime()));
    in.U64(static_cast<std::uint64_t>(car.m_workTo.GetTime()));
    in.U32(static_cast<std::uint32_t>(car.m_saturday));
    in.U32(static_cast<std::uint32_t>(car.m_sunday));
    in.U64(static_cast<std::uint64_t>(car.m_journeys.GetCount()));
    // Whatever the caller's vector held is dropped; afterwards index i belongs to the journey at
    // position i of the list.
    if (fingerprints) {
        fingerprints->clear();
        fingerprints->reserve(static_cast<std::size_t>(car.m_journeys.GetCount()));
    }
    for (const auto& j : car.m_journeys) {
        // Texts are hashed in the bytes the car stores, without conversion to UTF-8.
        in.U8(j->m_type);
        in.U32(static_cast<std::uint32_t>(j->m_start));
        in.U32(j->m_distance);
        in.U32(j->m_duration);
        in.Text(j->m_destination);
        in.Text(j->m_driver);
        if (fingerprints)
            fingerprints->push_back(JourneyFingerprint(*j));
    }
    // The other sections of the block, in the order of their tags, so that
    // a section kept unread by an older version counts as the same data.
    // (Each payload is hashed where it was written, not copied first: the
    // journeys' details of a large car are tens of megabytes.)
    std::vector<std::unique_ptr<CSectionWriter>> written;
    // These views point into the payloads of the writers in written. Each writer is held by
    // pointer, so it stays in place when that vector grows, and it must live until the hashing
    // below is done.
    std::vector<std::pair<std::uint32_t, std::string_view>> sections;
    for (const CSectionType& t : SectionTypes()) {
        // The history stores state digests itself; were it hashed here, appending an entry would
        // change the very state that entry records.
        if (t.type == kHistoryTag || t.type == kDownloadedKeysTag || !t.present(car))
            continue;
        written.push_back(std::make_unique<CSectionWriter>());
        t.write(car, *written.back());
        sections.emplace_back(t.type, written.back()->Payload());
    }
    for (const CBlockSection& s : car.m_block.kept) {
        if (s.type != kHistoryTag && s.type != kDownloadedKeysTag)
            sections.emplace_back(s.type, s.payload);
    }
    // Sections with equal tags keep the order they were added in, so the digest does not depend on
    // how the sort treats ties.
    std::stable_sort(sections.begin(), sections.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    in.U64(sections.size());
    for (const auto& [type, payload] : sections) {
        in.U32(type);
        in.Text(payload);
    }
    return sha.Final();
}

// --- recording -----------------------------------------------------------------------

void SetHistoryClock(std::int64_t (*clock)()) { g_clock = clock ? clock : SystemClock; }

void RecordChange(CCar& car, const CHistoryChange& change)
{
    CHistory& h = car.m_history;
    std::vector<std::uint32_t> fingerprints;
    // Taken once, before anything is appended: the history is not part of the state, so a restart
    // entry and the change that follows it share this digest.
    const CDigest state = StateDigest(car, &fingerprints);
    const std::int64_t now = g_clock();
    const std::string user = CurrentUserName();
    const std::string host = CurrentHostName();
    // Two cases begin a new chain: a history given up because it could not be read, and a lost one
    // of which only the head is known. In both, the restart entry goes in before the change
    // itself.
    if (h.unreadRestart) {
        CHistoryEntry restart;
        restart.time = now;
        restart.user = user;
        restart.host = host;
        restart.action = "restart";
        restart.reason = *h.unreadRestart;
        // The link must be chosen before entries is cleared below, as Head() reads the last entry.
        // With neither a lost head nor entries, prev stays all zeros.
        if (h.lostHead)
            restart.prev = *h.lostHead;
        else if (!h.entries.empty())
            restart.prev = h.Head();
        restart.state = state;
        h.entries.clear();
        h.entries.push_back(std::move(restart));
        h.lostHead.reset();
        h.unreadRestart.reset();
    } else if (h.entries.empty() && h.lostHead) {
        CHistoryEntry restart;
        restart.time = now;
        restart.user = user;
        restart.host = host;
        restart.action = "restart";
        restart.reason = "Soubor uložil program, který historii změn nezná, a historie se ztratila. "
                         "Nová historie navazuje na poslední známý otisk " +
                         DigestHex(*h.lostHead) + ".";
        restart.prev = *h.lostHead;
        restart.state = state;
        h.entries.push_back(std::move(restart));
        h.lostHead.reset();
    }
    CHistoryEntry e;
    e.time = now;
    e.user = user;
    e.host = host;
    e.action = change.action;
    e.journey = change.journey;
    e.before = CleanUtf8(change.before);
    e.after = CleanUtf8(change.after);
    if (change.reason)
        e.reason = CleanUtf8(*change.reason);
    // Asked for only now, so that after a restart the change links to the restart entry and not to
    // the old chain.
    e.prev = h.Head();
    e.state = state;
    h.entries.push_back(std::move(e));
    h.fingerprints = std::move(fingerprints);
}

std::string DescribeJourney(const CJourney& j)
{
    char tail[96];
    const char type = j.m_type >= 'A' && j.m_type <= 'Z' ? static_cast<char>(j.m_type) : '?';
    // Minutes are padded to two digits: a duration of 125 gives 125 / 60 = 2 and 125 % 60 = 5,
    // shown as 2:05.
    std::snprintf(tail, sizeof tail, ", %u km, %u:%02u, typ %c", j.m_distance, j.m_duration / 60, j.m_duration % 60,
                  type);
    return StartInstant(j.m_start).Format("%Y-%m-%d %H:%M") + ", " + Cp1250ToUtf8(j.m_destination) + ", " +
           Cp1250ToUtf8(j.m_driver) + tail;
}

std::int64_t JourneyNumber(const CCar& car, const CJourney* journey)
{
    int i = 0;
    for (const auto& j : car.m_journeys) {
        ++i;
        // Compares addresses, not values: a copy of a journey yields 0, and of two equal journeys
        // each has its own number.
        if (j.get() == journey)
            return i;
    }
    return 0;
}

// The closed limit and day are fixed here, so construct the log before the download files its
// first journey; later changes to the history do not move them.
CFilingLog::CFilingLog(const CCar& car) : m_closedLimit(ClosedLimit(car)), m_closedDay(car.m_history.ClosedDay())
{
}

void CFilingLog::Filed(const CJourney& j)
{
    ++m_count;
    // The digest runs on across calls, so it depends on the order in which the journeys arrive.
    CDigestInput in(m_keys);
    in.U32(static_cast<std::uint32_t>(j.m_start));
    in.U32(j.m_distance);
    in.U32(j.m_duration);
    in.Text(j.m_destination);
    in.Text(j.m_driver);
    if (j.m_start < m_closedLimit) {
        // Counting goes on past kClosedListed while the descriptions stop there: 150 closed
        // journeys give m_closed 150 and 100 lines.
        ++m_closed;
        if (m_closed <= kClosedListed)
            m_closedJourneys.push_back(DescribeJourney(j));
    }
}

void CFilingLog::Record(CCar& car)
{
    if (m_count == 0)
        return;
    CHistoryChange c;
    c.action = "download";
    c.after = "uložené jízdy: " + std::to_string(m_count) + ", otisk jejich klíčů SHA-256: " + DigestHex(m_keys.Final());
    if (m_closed > 0) {
        c.after += "\nv uzavřeném období: " + std::to_string(m_closed) +
                   (m_closed > kClosedListed ? " (prvních " + std::to_string(kClosedListed) + ")" : "");
        for (const std::string& line : m_closedJourneys)
            c.after += "\n" + line;
    }
    RecordChange(car, c);
    // Another call with nothing newly filed records nothing. The closed count and the list stay,
    // as ClosedFilingWarning needs them after recording.
    m_count = 0;
}

std::string ClosedFilingWarning(const CFilingLog& log)
{
    const int n = log.Closed();
    if (n == 0)
        return {};
    std::string text = "Stahování uložilo " + CzechCount(n, "jízdu", "jízdy", "jízd") +
                       " do uzavřeného období (do " + CzechDay(log.ClosedDay()) + "):";
    const std::vector<std::string>& listed = log.ClosedJourneys();
    constexpr std::size_t kShown = 20;
    for (std::size_t i = 0; i < listed.size() && i < kShown; ++i)
        text += "\n  " + listed[i];
    // With n = 150, listed holds 100 and 20 are shown, so the text speaks of 130 more and adds
    // that the history entry lists the first 100. With n = 25 it speaks of 5 more, without that
    // addition.
    if (static_cast<std::size_t>(n) > std::min(listed.size(), kShown))
        text += "\n  … a " + CzechCount(n - static_cast<int>(std::min(listed.size(), kShown)), "další", "další",
                                          "dalších") +
                " (všechny v záznamu stahování v historii změn" +
                (n > CFilingLog::kClosedListed ? std::string(", prvních ") + std::to_string(CFilingLog::kClosedListed)
                                               : std::string()) +
                ")";
    text += "\n" + std::string(CzechForm(n, "Jízda zůstává", "Jízdy zůstávají", "Jízdy zůstávají")) +
            " v knize jízd (jsou to údaje ze stopovníku) a záznam stahování v historii změn " +
            CzechForm(n, "ji", "je", "je") +
            " označuje. Kniha jízd vytištěná za uzavřené období už souboru neodpovídá: vytiskněte ji znovu.";
    return text;
}
