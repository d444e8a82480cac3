// history, verify, close and reopen: the history of changes of a document.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <functional>
#include <optional>
#include <string>

#include "cli_common.h"
#include "cli_history.h"
#include "document_command.h"
#include "commands.h"
#include "document_messages.h"
#include "exchange/json_text.h"
#include "model/car.h"
#include "model/document_block.h"
#include "model/document_file.h"
#include "fileio/document_lock.h"
#include "fileio/inplace_copy.h"
#include "model/history.h"
#include "model/history_times.h"
#include "model/timeutil.h"
#include "settings/history_settings.h"

namespace {

// The exit status of verify for a broken history, kept apart from 1, which means that the file
// cannot be read. The help text of verify states the number too, so both must change together.
constexpr int kBroken = 8;

// Only tests the form; the parsed date is dropped, because CmdClose passes the text itself on to
// CheckClosing and ClosePeriod.
bool IsDay(const std::string& s)
{
    CDate d;
    return ParseDay(s, d);
}

// For fields where empty means nothing was recorded: they become null, not an empty JSON string.
std::string JsonOrNull(const std::string& s) { return s.empty() ? "null" : JsonString(s); }

// A text for a terminal: line breaks and tabs as blanks, every other
// control character (C0, DEL and the C1 range, which a terminal takes for
// commands that move the cursor or clear the screen) as \xNN or \u00NN, and
// a backslash doubled, so that what is shown is what the entry holds.
std::string Visible(const std::string& s)
{
    std::string out;
    out.reserve(s.size());
    for (std::size_t i = 0; i < s.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(s[i]);
        char buf[8];
        if (c == '\n' || c == '\t' || c == '\r') {
            out += ' ';
        } else if (c < 0x20 || c == 0x7F) {
            std::snprintf(buf, sizeof buf, "\\x%02X", c);
            out += buf;
        } else if (c == 0xC2 && i + 1 < s.size() && static_cast<unsigned char>(s[i + 1]) >= 0x80 &&
                   static_cast<unsigned char>(s[i + 1]) <= 0x9F) {
            std::snprintf(buf, sizeof buf, "\\u%04X", static_cast<unsigned char>(s[i + 1]));
            out += buf;
            // Skips the second byte, which has just been shown as part of the escape; otherwise it
            // would be written again on its own.
            ++i;
        } else if (c == '\\') {
            out += "\\\\";
        } else {
            out += static_cast<char>(c);
        }
    }
    return out;
}

// A value for the table: one line, "-" when empty.
std::string Cell(const std::string& s)
{
    if (s.empty())
        return "-";
    return Visible(s);
}

} // namespace

void NoteLostHistory(const std::string& path, const CCar& car)
{
    // A car that has a history has lost nothing. The check also spares the lookup of the
    // remembered head for such a document.
    if (!car.m_history.Empty())
        return;
    if (const auto remembered = RememberedHead(path)) {
        // The remembered head is put into the car's history as well as reported, so that code
        // working with this car later can see what was lost. The car is taken as const, hence the
        // cast.
        const_cast<CCar&>(car).m_history.lostHead = remembered;
        std::fprintf(stderr, "jizdopis-cli: %s\n", LostHistoryMessage(path).c_str());
    }
}

void RememberSavedHead(const std::string& path, const CCar& car)
{
    std::string error;
    // An empty history has no head worth remembering and is skipped without a message. A failure
    // to remember is only reported: the function returns nothing, so the command's result does not
    // change.
    if (!car.m_history.Empty() && !RememberHead(path, car.m_history.Head(), &error))
        std::fprintf(stderr, "jizdopis-cli: %s\n", error.c_str());
}

int RefuseClosed(const std::string& path, const std::string& refusal)
{
    // Two lines: why the change was refused, then the exact command that opens the period. The
    // returned status lets a caller end with return RefuseClosed(...).
    std::fprintf(stderr, "jizdopis-cli: %s: %s\n", path.c_str(), refusal.c_str());
    std::fprintf(stderr, "jizdopis-cli: %s: období otevře jizdopis-cli reopen %s --reason DŮVOD\n", path.c_str(),
                 path.c_str());
    return kClosedPeriodStatus;
}

int CmdHistory(const Args& args)
{
    std::string file, from, to, format = "table";
    CCommandLine cl("history", "The history of changes of the document, oldest first.\n");
    cl.Positional("FILE", file, "the document");
    cl.Option("--from", "YYYY-MM-DD", from, "the first local day of the entries shown (also as 1. 3. 2026)");
    cl.Option("--to", "YYYY-MM-DD", to, "the last local day of the entries shown");
    cl.Option("--format,-f", "table|json", format,
              "table (the default; local times) or json: an array of objects {time (UTC, as the file keeps it), "
              "localTime, user, host, action, journey, before, after, reason, digest}, null where there is "
              "nothing");
    if (const int status = cl.Parse(args); status >= 0)
        return status;
    std::optional<CDate> fromDay, toDay;
    // Both options go through the same steps by pointers to their text and their day. A day that
    // was not given stays empty, which leaves that side of the range open. ParseTypedDay is used
    // here, so the Czech way of writing a date is taken too.
    for (const auto& [text, day] : {std::pair{&from, &fromDay}, {&to, &toDay}}) {
        CDate d;
        if (!text->empty() && !ParseTypedDay(*text, d))
            return cl.Fail("--from and --to take a date YYYY-MM-DD");
        if (!text->empty())
            *day = d;
    }
    if (format != "table" && format != "json")
        return cl.Fail("--format " + format + ": not table or json");
    std::unique_ptr<CCar> car = OpenDocument(file);
    if (!car)
        return 1;

    std::string out = format == "json" ? "[" : "";
    // Tells whether a JSON object has been written yet: it decides between a line break and a
    // comma before the next one, and how the array is closed at the end.
    bool first = true;
    // The window's filter, oldest first.
    std::vector<std::size_t> shown = FilterHistoryByLocalDays(car->m_history, 0, fromDay, toDay);
    // The filter is shared with the window, so its order is turned round here to print the oldest
    // entry first.
    std::reverse(shown.begin(), shown.end());
    for (const std::size_t index : shown) {
        const CHistoryEntry& e = car->m_history.entries[index];
        const std::string time = IsoUtc(e.time);
        const std::string local = EntryLocalIso(e.time);
        // Computed from the entry now, not read from a stored field, so it shows what the entry
        // holds at this moment.
        const std::string digest = DigestHex(EntryDigest(e));
        if (format == "json") {
            out += first ? "\n" : ",\n";
            // An entry that concerns no journey has a number of 0 or less and gets null. The
            // reason is null only when there is none at all: a reason that is present but empty
            // stays an empty string, unlike before and after.
            out += "  {\"time\": " + JsonString(time) + ", \"localTime\": " + JsonString(local) +
                   ", \"user\": " + JsonString(e.user) + ", \"host\": " + JsonString(e.host) +
                   ", \"action\": " + JsonString(e.action) +
                   ", \"journey\": " + (e.journey > 0 ? std::to_string(e.journey) : "null") +
                   ", \"before\": " + JsonOrNull(e.before) + ", \"after\": " + JsonOrNull(e.after) +
                   ", \"reason\": " + (e.reason ? JsonString(*e.reason) : "null") +
                   ", \"digest\": " + JsonString(digest) + "}";
        } else {
            // Texts from the file pass through Visible or Cell, because a line break or an escape
            // sequence in them could otherwise break the layout or command the terminal. The
            // digest is cut to 16 digits, enough for verify --head.
            out += local + "  " + Visible(e.user) + "@" + Visible(e.host) + "  " + Visible(e.action) +
                   (e.journey > 0 ? "  jízda " + std::to_string(e.journey) : "") + "  " + digest.substr(0, 16) +
                   "\n    před: " + Cell(e.before) + "\n    po:   " + Cell(e.after) + "\n";
            if (e.reason)
                out += "    důvod: " + Cell(*e.reason) + "\n";
        }
        first = false;
    }
    // With no entries the result is [] on one line, still valid JSON. The message for the table
    // depends on the history itself, so a range of days that merely matches nothing prints
    // nothing.
    if (format == "json")
        out += first ? "]\n" : "\n]\n";
    else if (car->m_history.Empty())
        out += "Soubor nemá historii změn.\n";
    // The flush is part of the test: a full disk or a closed pipe may show only when the buffered
    // text really goes out, and the status must then be 1.
    return std::fwrite(out.data(), 1, out.size(), stdout) == out.size() && std::fflush(stdout) == 0 ? 0 : 1;
}

int CmdVerify(const Args& args)
{
    std::string file, head;
    CCommandLine cl("verify",
                    "Checks the chain of the history and that the document was not changed\n"
                    "outside it.  Exit status 0 whole, 1 the file cannot be read, 8 the history\n"
                    "is broken or the document was changed outside it (the first entry or\n"
                    "journey that differs on standard error).\n");
    cl.Positional("FILE", file, "the document");
    cl.Option("--head", "DIGEST", head,
              "a head digest printed earlier (at least its first 16 hexadecimal digits) that the history must "
              "still pass through");
    if (const int status = cl.Parse(args); status >= 0)
        return status;
    // Sixteen digits is the shortened form that other commands print and 64 a full digest. Given
    // makes an empty value an error too; without the option head stays empty and is passed on as
    // such.
    if (cl.Given("--head") && (head.size() < 16 || head.size() > 64 ||
                               head.find_first_not_of("0123456789abcdefABCDEF") != std::string::npos))
        return cl.Fail("--head takes 16 to 64 hexadecimal digits");
    std::unique_ptr<CCar> car = OpenDocument(file, SOpenNotes{false, false});
    if (!car)
        return 1;
    // Three things are compared: the document, the head remembered on this computer for this path,
    // if there is one, and the head typed by the user.
    const CVerifyResult r = VerifyHistory(*car, RememberedHead(file), head);
    // The summary goes to standard output and the findings to standard error, so a script can keep
    // one without the other.
    std::printf("%s\n", r.summary.c_str());
    for (const std::string& f : r.findings)
        std::fprintf(stderr, "jizdopis-cli: %s: %s\n", file.c_str(), f.c_str());
    if (!r.Whole())
        return kBroken;
    std::printf("Historie je celá a jízdy odpovídají jejímu poslednímu záznamu.\n");
    return 0;
}

int CmdClose(const Args& args)
{
    std::string file, day;
    bool requireClassified = false;
    CCommandLine cl("close",
                    "Closes the journeys up to the day (inclusive): the program and the tool no\n"
                    "longer add, change or delete them.  Says first how many journeys the closing\n"
                    "takes in and how many of them have no kind or no purpose;\n"
                    "--require-classified refuses to close while there are any (status 1).\n");
    cl.Positional("FILE", file, "the document");
    cl.Option("--to", "YYYY-MM-DD", day, "the last day of the closed period", true);
    cl.Flag("--require-classified", requireClassified,
            "refuse to close while a journey of the period has no kind or no purpose");
    if (const int status = cl.Parse(args); status >= 0)
        return status;
    // Closing takes only what ParseDay accepts, not the freer forms that CmdHistory allows, since
    // the text is handed on unparsed.
    if (!IsDay(day))
        return cl.Fail("--to takes a date YYYY-MM-DD");
    return ChangeDocument(file, [&](CCar& car) {
        std::string message;
        // Counted before anything is closed and printed in either case, so the user sees the
        // numbers even when the closing is then refused.
        const SClosingCheck check = CheckClosing(car, day);
        std::fprintf(stderr, "jizdopis-cli: %s: %s\n", file.c_str(), ClosingCheckText(check, day).c_str());
        // Returns before ClosePeriod is called, so the car is still unchanged. Without the flag
        // unfinished journeys are reported but do not prevent the closing.
        if (requireClassified && check.unfinished > 0) {
            std::fprintf(stderr,
                         "jizdopis-cli: %s: období nebylo uzavřeno, protože --require-classified žádá, aby "
                         "všechny jeho jízdy byly zařazené a měly účel jízdy (jizdopis-cli classify)\n",
                         file.c_str());
            return 1;
        }
        if (!ClosePeriod(car, day, message)) {
            Error(message);
            return 1;
        }
        std::fprintf(stderr, "jizdopis-cli: %s: období do %s je uzavřené, otisk historie %s\n", file.c_str(),
                     CzechDay(day).c_str(), DigestHex(car.m_history.Head()).c_str());
        return 0;
    });
}

int CmdReopen(const Args& args)
{
    std::string file, reason;
    CCommandLine cl("reopen", "Reopens the closed period; the reason goes into the history.\n");
    cl.Positional("FILE", file, "the document");
    cl.Option("--reason", "TEXT", reason, "why the period is reopened", true);
    if (const int status = cl.Parse(args); status >= 0)
        return status;
    // The option being required only ensures that it is there. This refuses a reason made of
    // nothing but blanks, tabs and line breaks, which would say nothing in the history.
    if (reason.find_first_not_of(" \t\r\n") == std::string::npos)
        return cl.Fail("--reason TEXT is required: it goes into the history");
    return ChangeDocument(file, [&](CCar& car) {
        std::string message;
        if (!ReopenPeriod(car, reason, message)) {
            Error(message);
            return 1;
        }
        return 0;
    }, true);
}

namespace {

const char kCopyHelp[] =
    "A save that had to write the document in place (its folder takes no new\n"
    "file) keeps a copy of the earlier content until it completes.  When it was\n"
    "cut short, the copy stays and the tool changes nothing until it is settled:\n"
    "restore-copy puts the copy's content back into the document (then removes\n"
    "the copy); discard-copy removes the copy and leaves the document as it is.\n";

} // namespace

namespace {

// What restore-copy and discard-copy share: the document under its lock and
// the copy of its earlier content, which settle then puts back or removes.
int SettleCopy(const Args& args, const char* command, const char* verb,
               const std::function<int(const std::string& file, const std::string& copy)>& settle)
{
    std::string file;
    CCommandLine cl(command, kCopyHelp);
    cl.Positional("FILE", file, "the document");
    if (const int status = cl.Parse(args); status >= 0)
        return status;
    // The lock is a local variable, so it is held through the search for the copy and the whole of
    // settle, and let go when the function returns. Taking it first keeps another program that
    // honours the lock from saving between the two.
    CDocumentLock lock;
    if (int err = lock.Acquire(file)) {
        Error(LockFailureMessage(err, file, SLockWait()));
        return 1;
    }
    const std::string copy = FindInPlaceCopy(file);
    // No copy means there is nothing to settle. This is an error with status 1, and verb completes
    // the Czech sentence with the action that was asked for.
    if (copy.empty()) {
        Error(file + ": kopie předchozího obsahu neexistuje; není co " + verb + ".");
        return 1;
    }
    return settle(file, copy);
}

int RestoreCopy(const std::string& file, const std::string& copy)
{
    std::string bytes;
    std::string error;
    // The copy is loaded only to see that it is a document, before the present content is given up
    // for it. An empty document counts as good too. Anything else ends here with the document and
    // the copy both untouched.
    const LoadResult check = LoadDocument(copy);
    if (check.status != LoadResult::Status::Loaded && check.status != LoadResult::Status::Empty) {
        Error(copy + ": " + (check.message.empty() ? std::string(kMsgUnexpectedFormat) : check.message));
        return 1;
    }
    // The bytes are read again as they stand and not saved from the loaded car, so the document
    // ends up identical to the copy, byte for byte.
    if (!ReadRegularFile(copy, kMaxDocumentSize, bytes, error)) {
        Error(copy + ": " + error);
        return 1;
    }
    // The copy's bytes as they are; while the document is written the copy
    // stays what to go back to, and a completed write removes it.
    SReplaceOptions options;
    options.writingInPlace = [&file](const std::string& c) { WritingInPlace(file, c); };
    options.keepEarlierCopy = [](const std::string&) { return true; };
    const SaveResult r =
        WriteFileAtomically(file, [&bytes](IByteSink& sink) { sink.Write(bytes.data(), bytes.size()); }, options);
    // On a failed write the function ends before the removal below, so the copy is still there for
    // another try.
    if (!r.Ok()) {
        Error(r.message);
        return 1;
    }
    // The completed write may have removed the copy already, so it is looked for first. If it
    // stayed, the tool would go on treating the save as unsettled.
    if (FileExists(copy))
        RemoveFile(copy);
    std::fprintf(stderr, "jizdopis-cli: %s: obnoveno z kopie %s\n", file.c_str(), copy.c_str());
    return 0;
}

int DiscardCopy(const std::string& file, const std::string& copy)
{
    // The document itself is neither read nor written here; SettleCopy has already made sure that
    // the copy exists and holds the lock.
    RemoveFile(copy);
    std::fprintf(stderr, "jizdopis-cli: %s: kopie %s je zahozená, dokument zůstává, jak je\n", file.c_str(),
                 copy.c_str());
    return 0;
}

} // namespace

// Both commands differ only in the name, the Czech verb for the message and the function that
// settles the copy; the lock and the search are shared.
int CmdRestoreCopy(const Args& args) { return SettleCopy(args, "restore-copy", "obnovit", RestoreCopy); }

int CmdDiscardCopy(const Args& args) { return SettleCopy(args, "discard-copy", "zahodit", DiscardCopy); }
