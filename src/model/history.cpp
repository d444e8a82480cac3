#include "model/history.h"

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <utility>
#ifndef _WIN32
#include <pwd.h>
#include <unistd.h>
#endif

#include "model/archive.h"
#include "model/czech_plural.h"
#include "model/car.h"
#include "model/document_block.h"
#include "model/text.h"
#include "model/timeutil.h"

namespace {


std::int64_t SystemClock() { return static_cast<std::int64_t>(std::time(nullptr)); }
std::int64_t (*g_clock)() = SystemClock;

// Fixed-form pieces of the digests: little-endian numbers, texts with their
// length before them.
class CDigestInput {
public:
    explicit CDigestInput(CSha256& sha) : m_sha(sha) {}
    void U8(std::uint8_t v) { m_sha.Update(&v, 1); }
    void U32(std::uint32_t v)
    {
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
        U64(s.size());
        m_sha.Update(s);
    }
    void Digest(const CDigest& d) { m_sha.Update(d.data(), d.size()); }

private:
    CSha256& m_sha;
};

bool IsZero(const CDigest& d)
{
    return std::all_of(d.begin(), d.end(), [](std::uint8_t b) { return b == 0; });
}

// Texts from the environment that are not UTF-8 keep their ASCII letters.
std::string CleanUtf8(std::string s)
{
    if (IsValidUtf8(s))
        return s;
    for (char& c : s) {
        if (static_cast<unsigned char>(c) >= 0x80)
            c = '?';
    }
    return s;
}

bool ParseDay(const std::string& day, int& y, int& m, int& d)
{
    if (day.size() != 10 || day[4] != '-' || day[7] != '-')
        return false;
    for (std::size_t i : {0, 1, 2, 3, 5, 6, 8, 9}) {
        if (day[i] < '0' || day[i] > '9')
            return false;
    }
    y = std::atoi(day.substr(0, 4).c_str());
    m = std::atoi(day.substr(5, 2).c_str());
    d = std::atoi(day.substr(8, 2).c_str());
    const std::chrono::year_month_day ymd{std::chrono::year(y), std::chrono::month(static_cast<unsigned>(m)),
                                          std::chrono::day(static_cast<unsigned>(d))};
    return ymd.ok() && y >= 1970;
}

std::string Hex16(const CDigest& d) { return DigestHex(d).substr(0, 16); }

std::string EntryName(std::size_t index, const CHistoryEntry& e)
{
    return "záznam č. " + std::to_string(index + 1) + " (" + IsoUtc(e.time) + ", " + e.action + ")";
}

} // namespace

// --- digests -----------------------------------------------------------------------

CDigest EntryDigest(const CHistoryEntry& e)
{
    CSha256 sha;
    CDigestInput in(sha);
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
    std::uint64_t h = 14695981039346656037ull;
    auto add = [&h](const void* p, std::size_t n) {
        const auto* b = static_cast<const unsigned char*>(p);
        for (std::size_t i = 0; i < n; ++i) {
            h ^= b[i];
            h *= 1099511628211ull;
        }
    };
    add(&j.m_type, 1);
    add(&j.m_start, 4);
    add(&j.m_distance, 4);
    add(&j.m_duration, 4);
    const std::uint32_t n = static_cast<std::uint32_t>(j.m_destination.size());
    add(&n, 4);
    add(j.m_destination.data(), j.m_destination.size());
    add(j.m_driver.data(), j.m_driver.size());
    return static_cast<std::uint32_t>(h ^ (h >> 32));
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
    if (fingerprints) {
        fingerprints->clear();
        fingerprints->reserve(static_cast<std::size_t>(car.m_journeys.GetCount()));
    }
    for (const auto& j : car.m_journeys) {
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
    std::vector<std::pair<std::uint32_t, std::string_view>> sections;
    for (const CSectionType& t : SectionTypes()) {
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

std::string CurrentUserName()
{
#ifndef _WIN32
    // The login the system has for the real user id: an environment
    // variable is whatever the caller set.  A user id without a name is
    // given as its number.
    if (const passwd* pw = ::getpwuid(::getuid()); pw && pw->pw_name && *pw->pw_name)
        return CleanUtf8(pw->pw_name);
    return "uid " + std::to_string(static_cast<unsigned long>(::getuid()));
#else
    const char* v = std::getenv("USERNAME");
    return v && *v ? CleanUtf8(v) : "?";
#endif
}

std::string CurrentHostName()
{
#ifdef _WIN32
    const char* v = std::getenv("COMPUTERNAME");
    return v && *v ? CleanUtf8(v) : "?";
#else
    char buf[256] = {};
    if (::gethostname(buf, sizeof buf - 1) != 0 || !buf[0])
        return "?";
    return CleanUtf8(buf);
#endif
}

void RecordChange(CCar& car, const CHistoryChange& change)
{
    CHistory& h = car.m_history;
    std::vector<std::uint32_t> fingerprints;
    const CDigest state = StateDigest(car, &fingerprints);
    const std::int64_t now = g_clock();
    const std::string user = CurrentUserName();
    const std::string host = CurrentHostName();
    if (h.unreadRestart) {
        CHistoryEntry restart;
        restart.time = now;
        restart.user = user;
        restart.host = host;
        restart.action = "restart";
        restart.reason = *h.unreadRestart;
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
    e.prev = h.Head();
    e.state = state;
    h.entries.push_back(std::move(e));
    h.fingerprints = std::move(fingerprints);
}

std::string DescribeJourney(const CJourney& j)
{
    char tail[96];
    const char type = j.m_type >= 'A' && j.m_type <= 'Z' ? static_cast<char>(j.m_type) : '?';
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
        if (j.get() == journey)
            return i;
    }
    return 0;
}

CFilingLog::CFilingLog(const CCar& car) : m_closedLimit(ClosedLimit(car)), m_closedDay(car.m_history.ClosedDay())
{
}

void CFilingLog::Filed(const CJourney& j)
{
    ++m_count;
    CDigestInput in(m_keys);
    in.U32(static_cast<std::uint32_t>(j.m_start));
    in.U32(j.m_distance);
    in.U32(j.m_duration);
    in.Text(j.m_destination);
    in.Text(j.m_driver);
    if (j.m_start < m_closedLimit) {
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
    if (HistoryUnreadable(car))
        return INT32_MAX;
    int y, m, d;
    std::int32_t limit = 0;
    if (!ParseDay(car.m_history.ClosedDay(), y, m, d) || !StartFromLocal(y, m, d + 1, 0, 0, limit))
        return INT32_MIN;
    return limit;
}

bool IsClosed(const CCar& car, std::int32_t start) { return start < ClosedLimit(car); }

std::string CzechDay(const std::string& iso)
{
    int y, m, d;
    if (!ParseDay(iso, y, m, d))
        return iso;
    return std::to_string(d) + ". " + std::to_string(m) + ". " + std::to_string(y);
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
    int y, m, d;
    if (!ParseDay(day, y, m, d)) {
        message = "Datum uzavření „" + day + "“ není platné datum ve tvaru RRRR-MM-DD.";
        return false;
    }
    if (HistoryUnreadable(car)) {
        message = UnreadableHistoryRefusal();
        return false;
    }
    std::int32_t limit = 0;
    if (day > LatestClosingDay() || !StartFromLocal(y, m, d + 1, 0, 0, limit)) {
        message = "Období do " + CzechDay(day) + " nelze uzavřít: dokument umí uzavřít nejvýš období do " +
                  CzechDay(LatestClosingDay()) + ".";
        return false;
    }
    const std::string was = car.m_history.ClosedDay();
    if (!was.empty() && day <= was) {
        message = "Období je už uzavřené do " + CzechDay(was) +
                  ". Dřívější datum by část uzavřeného období otevřelo: otevřete je s uvedením důvodu "
                  "a uzavřete znovu.";
        return false;
    }
    RecordChange(car, CHistoryChange{"close", 0, was, day, std::nullopt});
    return true;
}

SClosingCheck CheckClosing(const CCar& car, const std::string& day)
{
    SClosingCheck c;
    int y, m, d;
    std::int32_t limit = 0;
    if (!ParseDay(day, y, m, d) || !StartFromLocal(y, m, d + 1, 0, 0, limit))
        return c;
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
        c.unfinished += unclassified || noPurpose;
    }
    return c;
}

std::string ClosingCheckText(const SClosingCheck& c, const std::string& day)
{
    std::string text = std::string("K uzavření do ") + CzechDay(day) + " " +
                       CzechForm(c.journeys, "je", "jsou", "je") + " " +
                       CzechCount(c.journeys, "jízda", "jízdy", "jízd");
    if (c.journeys == 0)
        return text + ".";
    if (c.unfinished == 0)
        return text + (c.journeys == 1 ? ", zařazená a s účelem jízdy." : ", všechny zařazené a s účelem jízdy.");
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
        car.m_history.unreadRestart =
            "Historii změn v souboru nešlo přečíst (data za jízdami byla poškozená); dosavadní historie i "
            "uzavřené období se ztratily a nová historie začíná zde." +
            (car.m_history.lostHead ? " Poslední známý otisk dosavadní historie: " + DigestHex(*car.m_history.lostHead) + "."
                                    : std::string());
        RecordChange(car, CHistoryChange{"reopen", 0, "(neznámé: historie nešla přečíst)", "", reason});
        return true;
    }
    const std::string was = car.m_history.ClosedDay();
    if (was.empty()) {
        message = "Žádné období není uzavřené.";
        return false;
    }
    if (reason.find_first_not_of(" \t\r\n") == std::string::npos) {
        message = "Otevření uzavřeného období potřebuje důvod; zapíše se do historie změn.";
        return false;
    }
    RecordChange(car, CHistoryChange{"reopen", 0, was, "", reason});
    return true;
}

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
    for (std::size_t i = 0; i <= at; ++i)
        printed = ClosedAfter(h.entries[i], printed);
    if (printed.empty())
        return 0;
    const std::string_view marker = "\nv uzavřeném období: ";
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
                std::from_chars(count.data(), count.data() + count.size(), n);
            }
            if (n > 0 && !closed.empty() && closed <= printed) {
                added += n;
            } else if (n > 0) {
                std::string_view rest = after.substr(m + marker.size());
                while (true) {
                    const std::size_t nl = rest.find('\n');
                    if (nl == std::string_view::npos)
                        break;
                    rest.remove_prefix(nl + 1);
                    if (rest.size() >= 10 && rest.substr(0, 10) <= std::string_view(printed))
                        ++added;
                }
            }
        }
        closed = ClosedAfter(e, closed);
    }
    return added;
}

} // namespace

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
        return r;
    }

    std::vector<CDigest> digests;
    digests.reserve(h.entries.size());
    for (std::size_t i = 0; i < h.entries.size(); ++i) {
        const CHistoryEntry& e = h.entries[i];
        if (i == 0) {
            if (!IsZero(e.prev) && e.action != "restart")
                broken(EntryName(i, e) + " navazuje na záznam, který v souboru není: začátek historie byl odebrán");
        } else if (e.prev != digests.back() && r.Whole()) {
            broken(EntryName(i, e) + " nenavazuje na záznam před ním: záznamy byly odebrány, vloženy nebo "
                                     "přeházeny, nebo byl záznam před ním změněn");
        }
        if (i > 0 && e.time < h.entries[i - 1].time && r.Whole())
            broken(EntryName(i, e) + " má dřívější čas než záznam před ním (" + IsoUtc(h.entries[i - 1].time) +
                   "): záznamy se jen přidávají, čas nemůže jít zpět");
        digests.push_back(EntryDigest(e));
    }

    std::vector<std::uint32_t> now;
    const CDigest state = StateDigest(car, &now);
    if (state != h.entries.back().state) {
        const std::size_t common = std::min(now.size(), h.fingerprints.size());
        std::size_t i = 0;
        while (i < common && now[i] == h.fingerprints[i])
            ++i;
        const std::int32_t limit = ClosedLimit(car);
        if (i < now.size() && (i < common || now.size() > h.fingerprints.size())) {
            const CJourney* j = car.m_journeys.GetAt(static_cast<int>(i));
            std::string line = "jízda č. " + std::to_string(i + 1) + " (" + DescribeJourney(*j) +
                               ") se liší od stavu, který zapsal poslední záznam historie: byla změněna mimo historii";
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

    if (remembered && std::find(digests.begin(), digests.end(), *remembered) == digests.end())
        broken("historie nevede přes otisk " + Hex16(*remembered) +
               "…, který měl tento soubor, když ho tento program naposledy uložil: historie byla přepsána");
    if (!wanted.empty()) {
        std::string low = wanted;
        for (char& c : low)
            c = static_cast<char>(c >= 'A' && c <= 'F' ? c - 'A' + 'a' : c);
        std::size_t at = digests.size();
        for (std::size_t i = 0; i < digests.size() && at == digests.size(); ++i) {
            if (DigestHex(digests[i]).compare(0, low.size(), low) == 0)
                at = i;
        }
        if (at == digests.size())
            broken("historie nevede přes otisk " + wanted +
                   ": soubor dostal novou historii, nebo jde o jiný soubor, než k jakému otisk patří");
        else
            r.summary = "Otisk " + wanted + " je záznam č. " + std::to_string(at + 1) + ". ";
        if (at < digests.size()) {
            if (const int added = AddedToClosedSince(h, at); added > 0)
                broken("kniha vytištěná s otiskem " + wanted + " už neodpovídá: do uzavřeného období " +
                       CzechForm(added, "přibyla ", "přibyly ", "přibylo ") +
                       CzechCount(added, "jízda", "jízdy", "jízd"));
        }
    }
    const std::size_t n = h.entries.size();
    const char* noun = n == 1 ? " záznam" : n >= 2 && n <= 4 ? " záznamy" : " záznamů";
    r.summary += "Historie má " + std::to_string(n) + noun + ", poslední otisk " +
                 DigestHex(digests.back()) + ".";
    return r;
}

// --- the section -------------------------------------------------------------------------

std::string IsoUtc(std::int64_t time)
{
    using namespace std::chrono;
    const sys_seconds t{seconds(time)};
    const auto day = floor<days>(t);
    const year_month_day ymd{day};
    const hh_mm_ss hms{t - day};
    char buf[40];
    std::snprintf(buf, sizeof buf, "%04d-%02u-%02uT%02d:%02d:%02dZ", static_cast<int>(ymd.year()),
                  static_cast<unsigned>(ymd.month()), static_cast<unsigned>(ymd.day()),
                  static_cast<int>(hms.hours().count()), static_cast<int>(hms.minutes().count()),
                  static_cast<int>(hms.seconds().count()));
    return buf;
}


bool ListsJourney(const CHistoryEntry& entry, std::int64_t journey)
{
    const std::string_view prefix = kSeveralJourneys;
    std::string_view list = entry.before;
    if (entry.journey != 0 || list.substr(0, prefix.size()) != prefix)
        return false;
    list.remove_prefix(prefix.size());
    list = list.substr(0, list.find(" (celkem"));
    const std::string_view dash = "–", more = "… a další";
    std::int64_t last = 0;
    while (!list.empty()) {
        const std::size_t comma = list.find(", ");
        const std::string_view item = list.substr(0, comma);
        list = comma == std::string_view::npos ? std::string_view() : list.substr(comma + 2);
        if (item == more)
            return journey > last;
        const std::size_t d = item.find(dash);
        const std::string_view a = item.substr(0, d);
        const std::string_view b = d == std::string_view::npos ? a : item.substr(d + dash.size());
        std::int64_t from = 0, to = 0;
        if (std::from_chars(a.data(), a.data() + a.size(), from).ec != std::errc() ||
            std::from_chars(b.data(), b.data() + b.size(), to).ec != std::errc())
            return false;
        if (journey >= from && journey <= to)
            return true;
        last = to;
    }
    return false;
}

std::vector<std::size_t> FilterHistory(const CHistory& history, std::int64_t journey, const std::string& from,
                                       const std::string& to)
{
    std::vector<std::size_t> out;
    for (std::size_t i = history.entries.size(); i-- > 0;) {
        const CHistoryEntry& e = history.entries[i];
        if (journey > 0 && e.journey != journey && !ListsJourney(e, journey))
            continue;
        if (!from.empty() || !to.empty()) {
            const std::string day = IsoUtc(e.time).substr(0, 10);
            if ((!from.empty() && day < from) || (!to.empty() && day > to))
                continue;
        }
        out.push_back(i);
    }
    return out;
}

const char kHistoryHonestLimit[] =
    "Historie odhalí změnu provedenou mimo ni. Kdo má soubor v rukou, může ale napsat novou historii, "
    "která bude sama v sobě souvislá: důkazem je proto jen otisk uložený jinde (na výtisku knihy jízd "
    "nebo zaslaný účetní), kterým musí historie dál procházet; otisk hlavy ukazuje okno Historie změn "
    "v nabídce Auto.";

std::string HistoryFooter(const CCar& car)
{
    const CHistory& h = car.m_history;
    if (h.Empty())
        return {};
    const std::string day = h.ClosedDay();
    const std::string digest = DigestHex(h.Head()).substr(0, 16);
    return (day.empty() ? std::string("Období neuzavřeno") : "Uzavřeno do " + CzechDay(day)) + ", historie " + digest;
}
