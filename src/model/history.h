#pragma once
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "model/sha256.h"

class CCar;
class CJourney;

// The history of changes
// ======================
//
// Every change the program or the tool makes to a document appends an entry
// to its history: when (UTC), who (login name and machine), what (action,
// journey number, the values before and after, a reason where one is asked
// for).  Each entry holds the SHA-256 of the entry before it, so that the
// entries form a chain, and the digest of the document's state after the
// change (StateDigest), so that a change made outside the history is found
// by comparing the last entry's state with the file's.
//
// The history lives in a section of the block after the last journey
// (model/document_block.h, tag "HIST").  A document without entries writes
// no section.  The payload:
//
//   VarUInt  1 (layout of the payload)
//   Count    names (user and machine names, each written once), Text each
//   Count    entries, each:
//     VarUInt  time, seconds since 1970 UTC
//     VarUInt  user, machine: index into the names
//     Text     action
//     VarUInt  journey number at that time, 0 for none
//     Text     before, Text after
//     Byte     1 when a reason follows, then Text reason
//     32 bytes digest of the entry before (zeros for the first)
//     32 bytes state digest after the change
//   Count    journeys of the last entry's state, UInt32 fingerprint each
//            (JourneyFingerprint), only to name the first journey that
//            differs when the state does not match
//
// An entry's digest (EntryDigest) is taken over its values in a fixed form
// of their own, not over these bytes, so that the layout may change.
//
// The honest limit: whoever holds the file can write a new chain that is
// consistent in itself.  The proof is the head digest kept elsewhere (on
// paper, sent to the accountant), which a later check must still reach.

struct CHistoryEntry {
    std::int64_t time = 0;    // seconds since 1970 UTC
    std::string user;         // login name, UTF-8
    std::string host;         // machine name, UTF-8
    std::string action;       // add, edit, delete, download, settings, close, reopen, restart, ...
    std::int64_t journey = 0; // the journey's number at that time (from 1), 0 for none
    std::string before;       // UTF-8
    std::string after;        // UTF-8
    std::optional<std::string> reason;
    CDigest prev{};  // digest of the entry before, zeros for the first of a chain
    CDigest state{}; // StateDigest of the document after the change

    friend bool operator==(const CHistoryEntry&, const CHistoryEntry&) = default;
};

CDigest EntryDigest(const CHistoryEntry& entry);

// The history's section as last written or read: its entries' bytes and
// their CRC, so that a save serializes only the entries added since
// (model/history.cpp).  Checked against the entries before each use, so
// that an entry changed in place is written afresh.  A copy of a history
// starts without it.
class CHistoryBytes {
public:
    struct Data;
    CHistoryBytes() = default;
    CHistoryBytes(const CHistoryBytes&) {}
    CHistoryBytes& operator=(const CHistoryBytes&)
    {
        m_data.reset();
        return *this;
    }
    CHistoryBytes(CHistoryBytes&&) noexcept = default;
    CHistoryBytes& operator=(CHistoryBytes&&) noexcept = default;
    std::shared_ptr<Data> m_data;
};

struct CHistory {
    std::vector<CHistoryEntry> entries;
    // The fingerprints of the journeys in the last entry's state.
    std::vector<std::uint32_t> fingerprints;
    // A file that had a history (its head remembered elsewhere) and came
    // without one: the next change starts a new chain with a "restart"
    // entry that says so and links to this digest.
    std::optional<CDigest> lostHead;
    // Set when the period was reopened over a history that could not be
    // read (HistoryUnreadable): the next entry starts a new chain with a
    // "restart" entry that gives this reason.
    std::optional<std::string> unreadRestart;
    // The bytes of the section (see above); mutable: a save of a const car fills it.
    mutable CHistoryBytes bytes;

    bool Empty() const { return entries.empty(); }
    // The digest of the last entry, zeros when there is none.
    CDigest Head() const;
    // The day up to which journeys are closed ("YYYY-MM-DD", inclusive), or
    // empty: the last "close" entry not followed by a "reopen".
    std::string ClosedDay() const;
};

inline constexpr char kHistorySectionName[] = "historie změn";

// --- the document's state --------------------------------------------------------

// A digest of everything the document holds but its history and the keys of
// downloaded journeys: the car's settings, the journeys, and the other
// sections of the block.  With
// fingerprints, also each journey's fingerprint in list order.
CDigest StateDigest(const CCar& car, std::vector<std::uint32_t>* fingerprints = nullptr);
std::uint32_t JourneyFingerprint(const CJourney& journey);

// --- recording -----------------------------------------------------------------

struct CHistoryChange {
    std::string action;
    std::int64_t journey = 0;
    std::string before;
    std::string after;
    std::optional<std::string> reason;
};

// Appends an entry for a change already made to the car (the state digest
// is taken now).  A first entry after a lost history is preceded by the
// "restart" entry.
void RecordChange(CCar& car, const CHistoryChange& change);

// The login name and the machine's name of this process ("?" when unknown).
std::string CurrentUserName();
std::string CurrentHostName();
// The clock of the history (seconds since 1970); tests may set one.
void SetHistoryClock(std::int64_t (*clock)());

// A journey as the history shows it, UTF-8:
// "2026-03-01 08:15, Brno, Novák, 120 km, 2:05, typ J".
std::string DescribeJourney(const CJourney& journey);
// Its number in the car's list (from 1), 0 when it is not there.
std::int64_t JourneyNumber(const CCar& car, const CJourney* journey);

// The journeys a download filed: their count and a digest of their keys in
// the order they came, and those that fall in a closed period.  Set
// CCar::m_filing to one while the download runs.
class CFilingLog {
public:
    explicit CFilingLog(const CCar& car);
    void Filed(const CJourney& journey);
    int Count() const { return m_count; }
    // Records the download (nothing when nothing was filed).
    void Record(CCar& car);

    // The journeys filed into the closed period (also after Record): how
    // many, the day the period was closed to ("YYYY-MM-DD", empty when
    // nothing was closed), and the first kClosedListed of them described.
    int Closed() const { return m_closed; }
    const std::string& ClosedDay() const { return m_closedDay; }
    const std::vector<std::string>& ClosedJourneys() const { return m_closedJourneys; }
    static constexpr int kClosedListed = 100;

private:
    std::int32_t m_closedLimit;
    std::string m_closedDay;
    int m_count = 0;
    CSha256 m_keys;
    int m_closed = 0;
    std::vector<std::string> m_closedJourneys;
};

// What the user is told when a download filed journeys into the closed
// period, Czech, several lines (the period, the journeys, that they stay and
// that a book printed earlier no longer matches); empty when it filed none
// there.  The program shows it as a warning, the tool on standard error.
std::string ClosedFilingWarning(const CFilingLog& log);

// --- closed periods --------------------------------------------------------------

// Whether the document's history could not be read (its section, or a part
// of the block that may have held it, is damaged) and was not yet given up
// by a reopening: which period is closed is then unknown, and every change
// is refused (ClosedLimit treats every journey as closed).
bool HistoryUnreadable(const CCar& car);
// Why a change is refused while the history cannot be read and how to go
// on, Czech.
std::string UnreadableHistoryRefusal();

// The first journey start (minutes, see model/timeutil.h) past the closed
// period; INT32_MIN when nothing is closed.
std::int32_t ClosedLimit(const CCar& car);
bool IsClosed(const CCar& car, std::int32_t start);
// Why a change in the closed period is refused and how to reopen it, Czech.
std::string ClosedRefusal(const CCar& car);
// "31. 12. 2025" for "2025-12-31".
std::string CzechDay(const std::string& isoDay);

// Closes the period up to day ("YYYY-MM-DD", inclusive).  False with a Czech
// message when day is no valid date or lies before the period already closed.
bool ClosePeriod(CCar& car, const std::string& day, std::string& message);
// What closing up to day would close: the journeys not closed yet that start
// up to the end of that day, and how many of them have no kind, no purpose,
// or either.
struct SClosingCheck {
    int journeys = 0;
    int unclassified = 0; // without a kind
    int noPurpose = 0;    // without a purpose
    int unfinished = 0;   // without a kind or without a purpose
};
SClosingCheck CheckClosing(const CCar& car, const std::string& day);
// The count as the program and the tool say it before closing, Czech, one
// sentence: "K uzavření do 31. 3. 2026 je 120 jízd, z toho 35 nezařazených
// nebo bez účelu jízdy (bez druhu jízdy 30, bez účelu 20)."
std::string ClosingCheckText(const SClosingCheck& check, const std::string& day);
// After closing: "Období do 31. 3. 2026 je uzavřené (uzavřeno 120 jízd)."
std::string ClosedStatusText(const SClosingCheck& check, const std::string& day);

// Reopens the closed period; the reason is required.  Over a history that
// cannot be read it starts a new chain whose first entry ("restart") says
// that the old history was lost and why the period was reopened.
bool ReopenPeriod(CCar& car, const std::string& reason, std::string& message);
// The latest closing day a document can hold ("YYYY-MM-DD"): the journeys'
// start minutes must reach the day after it.
std::string LatestClosingDay();

// --- checking --------------------------------------------------------------------

struct CVerifyResult {
    enum class Status { Whole, Broken };
    Status status = Status::Whole;
    std::vector<std::string> findings; // Czech, one line each; the first names what differs first
    std::string summary;               // Czech, one line: what was checked

    bool Whole() const { return status == Status::Whole; }
};

// Checks the chain of the car's history and that its last entry's state is
// the car's.  rememberedHead: the head this file had when last saved by us
// (settings), if known; wantedHead: a digest (at least 16 hexadecimal
// digits, a print's) that the history must still reach.
CVerifyResult VerifyHistory(const CCar& car, const std::optional<CDigest>& rememberedHead,
                            const std::string& wantedHead);

// The section type of the history (registered with the built-in types).
struct CSectionType;
CSectionType HistorySectionType();
// Its type in the block, "HIST".
extern const std::uint32_t kHistoryTag;

// An entry's time as "YYYY-MM-DDTHH:MM:SSZ".
std::string IsoUtc(std::int64_t time);

// The entries a history window shows: those of the journey with that number
// (0: all; an entry about several journeys counts for each it lists) made on
// the UTC days from .. to ("YYYY-MM-DD", empty: open), newest first, as
// indices into entries.
std::vector<std::size_t> FilterHistory(const CHistory& history, std::int64_t journey, const std::string& from,
                                       const std::string& to);

// How an entry about several journeys begins its "before": this, their
// numbers ("4–6, 9" and, past a limit, ", … a další"), " (celkem N): ...".
inline constexpr char kSeveralJourneys[] = "jízdy č. ";
// Whether such an entry lists the journey with that number (past the limit,
// every number after the last one listed may be among them).
bool ListsJourney(const CHistoryEntry& entry, std::int64_t journey);

// The sentence every window and printout about the history carries.
extern const char kHistoryHonestLimit[];
// For a printout's footer: "Uzavřeno do 31. 1. 2026, historie 0123456789ABCDEF"
// (the digest's first 16 digits in capitals, which no font joins)
// (or "Období neuzavřeno, ..."); empty when the car has no history.
std::string HistoryFooter(const CCar& car);
