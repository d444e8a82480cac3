// Downloads from the simulated unit over a pseudo-terminal.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "device/extract.h"
#include "device/memory_transport.h"
#include "device/replay.h"
#include "settings/port_names.h"
#include "model/car.h"
#include "model/document_file.h"
#include "model/text.h"
#include "model/trace.h"
#include "scripted_ui.h"
#include "unit_sim.h"

namespace {

using namespace std::chrono_literals;

// A simulated unit serving on its own thread, reachable as COM1.
class CUnitRig {
public:
    CUnitRig(std::vector<UnitRecord> records, SSimOptions options = {})
        : m_unit(std::move(records), options)
    {
        m_thread = std::thread([this] { m_end = m_unit.Serve(m_pty); });
        std::string error;
        EXPECT_TRUE(SetPortDevice("COM1", m_pty.DevicePath(), &error)) << error;
    }
    ~CUnitRig() { Finish(); }
    // Stops the unit and waits for it: what it sent is then all in
    // SentBytes (it writes a piece to the line before it notes it, so the
    // other side can have read more than is noted while it runs).
    void Finish()
    {
        if (!m_thread.joinable())
            return;
        m_unit.Stop();
        m_thread.join();
    }
    CSimUnit& Unit() { return m_unit; }
    CSimUnit::EEnd End() const { return m_end; }
    const std::string& Device() const { return m_pty.DevicePath(); }

private:
    CPty m_pty;
    CSimUnit m_unit;
    CSimUnit::EEnd m_end = CSimUnit::EEnd::Stopped;
    std::thread m_thread;
};

std::vector<UnitRecord> Records(int n, std::vector<int> faulty = {})
{
    return MakeRecords(GenerateJourneys(n, 7), faulty);
}

// A downloader with waits for tests: short enough for the units that fall
// silent, long enough that a busy machine never makes a unit that answers
// look silent (an answer that has come is looked at at once).
std::unique_ptr<CExtract> MakeExtract()
{
    auto e = std::make_unique<CExtract>();
    e->SetGreetingPause(1s);
    e->SetIdleLimit(1500ms);
    e->SetPumpInterval(10ms);
    return e;
}

bool Sorted(const CCar& car)
{
    for (int i = 1; i < car.m_journeys.GetCount(); ++i)
        if (car.m_journeys.GetAt(i - 1)->m_start > car.m_journeys.GetAt(i)->m_start)
            return false;
    return true;
}

TEST(Download, GoodDumpFilesEveryJourneyAsSent)
{
    const std::vector<CJourney> journeys = GenerateJourneys(25, 3);
    CUnitRig rig(MakeRecords(journeys));
    CCar car;
    CScriptedUi ui;
    auto extract = MakeExtract();
    EXPECT_TRUE(extract->Download("COM1", &car, ui));
    EXPECT_EQ(extract->GetLastReport().outcome, EDownloadOutcome::Done);
    EXPECT_EQ(ui.portAsked, 1);
    EXPECT_EQ(ui.messages, std::vector<std::string>{"Polozek 25"});
    ASSERT_EQ(car.m_journeys.GetCount(), 25);
    EXPECT_TRUE(extract->FiledAny());
    EXPECT_EQ(extract->GetLastReport().filed, 25);
    for (int i = 0; i < 25; ++i)
        EXPECT_EQ(*car.m_journeys.GetAt(i), journeys[static_cast<std::size_t>(i)]) << i;
    EXPECT_EQ(car.m_selected, -1);
    // The finish command reaches the unit.
    for (int i = 0; i < 100 && rig.Unit().Finishes() == 0; ++i)
        std::this_thread::sleep_for(10ms);
    EXPECT_EQ(rig.Unit().Finishes(), 1);
    EXPECT_GT(ui.progressCalls, 0);
}

TEST(Download, SecondDownloadReusesTheLinkAndDoublesWhenKeepingDuplicates)
{
    CUnitRig rig(Records(10));
    CCar car;
    CScriptedUi ui;
    auto extract = MakeExtract();
    extract->SetKeepDuplicates(true);
    ASSERT_TRUE(extract->Download("COM1", &car, ui));
    CSerial* link = extract->m_serial.get();
    ASSERT_NE(link, nullptr);
    ASSERT_TRUE(extract->Download("COM1", &car, ui));
    EXPECT_EQ(extract->m_serial.get(), link);
    EXPECT_EQ(ui.portAsked, 1);
    EXPECT_EQ(car.m_journeys.GetCount(), 20);
    EXPECT_TRUE(Sorted(car));
    EXPECT_EQ(rig.Unit().Dumps(), 2);
}

TEST(Download, NoThenNewDownloadAsksForThePortAgain)
{
    SSimOptions o;
    o.greeting = SSimOptions::EGreeting::None;
    CUnitRig rig(Records(3), o);
    std::vector<std::string> trace;
    TraceSink old = SetTraceSink([&](std::string_view l) { trace.emplace_back(l); });
    CCar car;
    CScriptedUi ui;
    ui.retryAnswers = {true, true, false};
    auto extract = MakeExtract();
    EXPECT_TRUE(extract->Download("COM1", &car, ui));
    EXPECT_EQ(extract->GetLastReport().outcome, EDownloadOutcome::GaveUp);
    EXPECT_EQ(ui.retryAsked, 3);
    EXPECT_EQ(ui.messages.back(), "Nemohu se pripojit ke knize jizd! Chcete to zkusit znova?");
    EXPECT_EQ(rig.Unit().Greetings(), 3);
    EXPECT_FALSE(extract->HasLink());
    EXPECT_NE(std::find(trace.begin(), trace.end(), "Return Serial close: 1\n"), trace.end());
    EXPECT_TRUE(extract->Download("COM1", &car, ui));
    EXPECT_EQ(ui.portAsked, 2);
    EXPECT_EQ(car.m_journeys.GetCount(), 0);
    SetTraceSink(old);
}

TEST(Download, WrongGreetingAnswerAsksToRetry)
{
    SSimOptions o;
    o.greeting = SSimOptions::EGreeting::Wrong;
    CUnitRig rig(Records(3), o);
    CCar car;
    CScriptedUi ui;
    auto extract = MakeExtract();
    EXPECT_TRUE(extract->Download("COM1", &car, ui));
    EXPECT_EQ(ui.retryAsked, 1);
    EXPECT_EQ(car.m_journeys.GetCount(), 0);
}

TEST(Download, CountAnswers)
{
    struct Case {
        int records, announced;
        const char* message;
    };
    // The count plays no part in the dump: a unit that announces fewer
    // journeys than it holds gives every one of them.
    for (const Case& c : {Case{0, -1, "Polozek 0"}, Case{4, 757, "Polozek 757"}, Case{50, 5, "Polozek 5"}}) {
        SSimOptions o;
        o.countOverride = c.announced;
        CUnitRig rig(Records(c.records), o);
        CCar car;
        CScriptedUi ui;
        auto extract = MakeExtract();
        EXPECT_TRUE(extract->Download("COM1", &car, ui));
        EXPECT_EQ(ui.messages, std::vector<std::string>{c.message});
        EXPECT_EQ(car.m_journeys.GetCount(), c.records); // the dump runs to its end byte
        EXPECT_EQ(extract->GetLastReport().outcome, EDownloadOutcome::Done);
    }
}

TEST(Download, ShortCountAnswerKeepsTheLastCount)
{
    SSimOptions o;
    o.shortCount = true;
    CUnitRig rig(Records(3), o);
    CCar car;
    CScriptedUi ui;
    auto extract = MakeExtract();
    extract->m_itemCount = 42; // from an earlier download
    EXPECT_TRUE(extract->Download("COM1", &car, ui));
    EXPECT_EQ(ui.messages, std::vector<std::string>{"Polozek 42"});
    EXPECT_EQ(car.m_journeys.GetCount(), 3); // the dump goes on
}

TEST(Download, NoiseBeforeEveryAnswerIsSkippedWithinItsOwnBound)
{
    // Noise before an answer's 0xFE does not count against the answer's own
    // size bound: every journey is filed.  Beyond the noise bound the
    // greeting is refused, in bounded time.
    struct Case {
        int noise;
        EDownloadOutcome outcome;
        int filed;
    };
    const Case cases[] = {
        {0, EDownloadOutcome::Done, 12},    {1, EDownloadOutcome::Done, 12},
        {37, EDownloadOutcome::Done, 12},   {100, EDownloadOutcome::Done, 12},
        {250, EDownloadOutcome::Done, 12},  {300, EDownloadOutcome::Done, 12},
        {1000, EDownloadOutcome::Done, 12}, {4096, EDownloadOutcome::Done, 12},
        {4097, EDownloadOutcome::GaveUp, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.noise);
        SSimOptions o;
        o.garbage = c.noise;
        CUnitRig rig(Records(12), o);
        CCar car;
        CScriptedUi ui;
        auto extract = MakeExtract();
        extract->SetGreetingPause(2s); // answered at once: no waiting
        const auto t0 = std::chrono::steady_clock::now();
        EXPECT_TRUE(extract->Download("COM1", &car, ui));
        EXPECT_LT(std::chrono::steady_clock::now() - t0, 30s); // bounded, not hanging
        EXPECT_EQ(extract->GetLastReport().outcome, c.outcome);
        EXPECT_EQ(car.m_journeys.GetCount(), c.filed);
        EXPECT_EQ(extract->GetLastReport().faulty, 0);
        if (c.filed > 0)
            EXPECT_EQ(ui.messages, std::vector<std::string>{"Polozek 12"});
        else
            EXPECT_EQ(ui.retryAsked, 1);
    }
}

TEST(Download, WrongMarkerKeepsJourneysAndReportsNoFaults)
{
    SSimOptions o;
    o.wrongMarkerAt = 5;
    CUnitRig rig(Records(10, {1}), o);
    CCar car;
    CScriptedUi ui;
    auto extract = MakeExtract();
    EXPECT_TRUE(extract->Download("COM1", &car, ui));
    // Five records came (one of them faulty, not reported) of ten announced.
    EXPECT_EQ(ui.messages, (std::vector<std::string>{"Polozek 10", Utf8ToCp1250(msg::DumpBrokenOff(5, 10))}));
    EXPECT_EQ(car.m_journeys.GetCount(), 4); // records 0, 2, 3, 4
    EXPECT_TRUE(extract->GetLastReport().brokenOff);
    for (int i = 0; i < 100 && rig.Unit().Finishes() == 0; ++i)
        std::this_thread::sleep_for(10ms);
    EXPECT_EQ(rig.Unit().Finishes(), 1);
}

TEST(Download, TwoGoodRecordsAndOneFaulty)
{
    CUnitRig rig(Records(3, {1}));
    CCar car;
    CScriptedUi ui;
    auto extract = MakeExtract();
    EXPECT_TRUE(extract->Download("COM1", &car, ui));
    EXPECT_EQ(ui.messages, (std::vector<std::string>{"Polozek 3", " Bylo nalezeno 1 chybnych cest"}));
    EXPECT_EQ(car.m_journeys.GetCount(), 2);
}

TEST(Download, SilentUnitEndsAfterTheIdleLimit)
{
    struct Case {
        SSimOptions::ESilence after;
        int silentAt;
        int kept;
        std::vector<std::string> messages;
    };
    const Case cases[] = {
        {SSimOptions::ESilence::Count, -1, 0, {Utf8ToCp1250("Stopovník neodpovídá.")}},
        {SSimOptions::ESilence::Dump, -1, 0, {"Polozek 8", Utf8ToCp1250("Stopovník neodpovídá.")}},
        {SSimOptions::ESilence::None, 6, 6, {"Polozek 8", Utf8ToCp1250("Stopovník neodpovídá.")}},
    };
    for (const Case& c : cases) {
        SSimOptions o;
        o.silentAfter = c.after;
        o.silentAt = c.silentAt;
        CUnitRig rig(Records(8), o);
        CCar car;
        CScriptedUi ui;
        auto extract = MakeExtract();
        auto t0 = std::chrono::steady_clock::now();
        EXPECT_TRUE(extract->Download("COM1", &car, ui));
        auto took = std::chrono::steady_clock::now() - t0;
        EXPECT_LT(took, 30s); // bounded, not hanging
        EXPECT_EQ(extract->GetLastReport().outcome, EDownloadOutcome::Silent);
        EXPECT_EQ(ui.messages, c.messages);
        EXPECT_EQ(car.m_journeys.GetCount(), c.kept);
        EXPECT_TRUE(extract->HasLink()); // the link stays for the next try
    }
}

TEST(Download, HangUpMidDumpKeepsJourneysAndDropsTheLink)
{
    SSimOptions o;
    o.hangupAt = 4;
    CUnitRig rig(Records(9), o);
    CCar car;
    CScriptedUi ui;
    auto extract = MakeExtract();
    extract->SetIdleLimit(60s); // the hang-up, not the idle limit, ends it
    auto t0 = std::chrono::steady_clock::now();
    EXPECT_TRUE(extract->Download("COM1", &car, ui));
    EXPECT_LT(std::chrono::steady_clock::now() - t0, 50s);
    EXPECT_EQ(extract->GetLastReport().outcome, EDownloadOutcome::LinkLost);
    EXPECT_EQ(ui.messages, (std::vector<std::string>{"Polozek 9", Utf8ToCp1250("Spojení se stopovníkem bylo přerušeno.")}));
    EXPECT_EQ(car.m_journeys.GetCount(), 4);
    EXPECT_FALSE(extract->HasLink());
}

TEST(Download, CancelEndsCleanlyAndTheLinkStaysUsable)
{
    SSimOptions o;
    o.paced = true;
    CUnitRig rig(Records(20), o);
    CCar car;
    CScriptedUi ui;
    ui.cancelAtRecords = 3;
    auto extract = MakeExtract();
    EXPECT_TRUE(extract->Download("COM1", &car, ui));
    EXPECT_EQ(extract->GetLastReport().outcome, EDownloadOutcome::Cancelled);
    const int kept = car.m_journeys.GetCount();
    EXPECT_GE(kept, 3);
    EXPECT_LT(kept, 20);
    EXPECT_TRUE(extract->HasLink());
    // The next download runs on the same link to the end.
    CCar car2;
    CScriptedUi ui2;
    EXPECT_TRUE(extract->Download("COM1", &car2, ui2));
    EXPECT_EQ(ui2.portAsked, 0);
    EXPECT_EQ(car2.m_journeys.GetCount(), 20);
}

TEST(Download, PortErrors)
{
    // A port that does not exist, and one that another link holds.
    CCar car;
    {
        ASSERT_TRUE(SetPortDevice("COM2", "/nonexistent/tty"));
        CScriptedUi ui;
        ui.portChoice = 1;
        auto extract = MakeExtract();
        EXPECT_FALSE(extract->Download("COM1", &car, ui));
        ASSERT_EQ(ui.messages.size(), 1u);
        EXPECT_EQ(ui.messages[0], Utf8ToCp1250("Chyba serioveho portu\n\nZařízení /nonexistent/tty neexistuje. "
                                               "Zkontrolujte, že je převodník připojen, a port zvolte v nabídce "
                                               "Auto, položka Možnosti."));
        EXPECT_EQ(extract->GetLastReport().portDevice, "/nonexistent/tty");
        EXPECT_EQ(extract->GetLastReport().outcome, EDownloadOutcome::PortError);
        EXPECT_FALSE(extract->HasLink());
        EXPECT_FALSE(extract->Download("COM1", &car, ui));
        EXPECT_EQ(ui.portAsked, 2); // asked again after the failure
    }
    {
        CUnitRig rig(Records(2));
        CScriptedUi ui;
        auto holder = MakeExtract();
        ASSERT_TRUE(holder->Download("COM1", &car, ui));
        auto second = MakeExtract();
        CScriptedUi ui2;
        EXPECT_FALSE(second->Download("COM1", &car, ui2));
        ASSERT_EQ(ui2.messages.size(), 1u);
        EXPECT_EQ(ui2.messages[0].rfind(Utf8ToCp1250("Chyba serioveho portu\n\nPort " + rig.Device() + " je obsazený: "), 0), 0u)
            << ui2.messages[0];
        EXPECT_NE(second->GetLastReport().portError, 0);
    }
}

TEST(Download, ClosedPortDialogDownloadsFromCom1)
{
    CUnitRig rig(Records(2));
    ASSERT_TRUE(SetPortDevice("COM3", "/nonexistent/tty"));
    CCar car;
    CScriptedUi ui;
    ui.portChoice = 2;
    ui.portResult = IDownloadUi::kClosed;
    auto extract = MakeExtract();
    EXPECT_TRUE(extract->Download("COM1", &car, ui));
    EXPECT_EQ(car.m_journeys.GetCount(), 2);
}

// --- only new journeys ----------------------------------------------------------

TEST(OnlyNew, WhatIsFiledAndCounted)
{
    const std::vector<CJourney> gen = GenerateJourneys(6, 7);
    struct Case {
        const char* what;
        std::vector<int> before; // journeys of gen in the car before
        std::vector<int> dump;   // journeys of gen the unit sends
        bool keep;               // keep duplicates
        int filed, already, count;
        bool edited = false;     // the car's copies were edited (type J)
        bool otherDistance = false; // the car's copies differ in distance
    };
    const Case cases[] = {
        {"empty car", {}, {0, 1, 2, 3, 4, 5}, false, 6, 0, 6},
        {"all known", {0, 1, 2, 3, 4, 5}, {0, 1, 2, 3, 4, 5}, false, 0, 6, 6},
        {"half known", {0, 1, 2}, {0, 1, 2, 3, 4, 5}, false, 3, 3, 6},
        {"known in the middle", {0, 2, 4}, {1, 2, 3}, false, 2, 1, 5},
        {"edited copies are still known", {0, 1, 2}, {0, 1, 2}, false, 0, 3, 3, true},
        {"another distance is another journey", {0, 1}, {0, 1}, false, 2, 0, 4, false, true},
        {"kept duplicates are counted as held", {0, 1, 2, 3, 4, 5}, {0, 1, 2, 3, 4, 5}, true, 6, 6, 12},
        {"kept, half known", {0, 1, 2}, {0, 1, 2, 3, 4, 5}, true, 6, 3, 9},
        {"twins in one dump are both new", {}, {0, 0, 1}, false, 3, 0, 3},
        {"twins in one dump, one known", {0}, {0, 0}, false, 0, 2, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CCar car;
        for (int i : c.before) {
            auto j = std::make_unique<CJourney>(gen[static_cast<std::size_t>(i)]);
            j->m_pause.clear(); // not in the document
            if (c.edited)
                j->m_type = 'J';
            if (c.otherDistance)
                j->m_distance += 1;
            car.InsertSorted(std::move(j));
        }
        std::vector<CJourney> sent;
        for (int i : c.dump)
            sent.push_back(gen[static_cast<std::size_t>(i)]);
        CUnitRig rig(MakeRecords(sent));
        CScriptedUi ui;
        auto extract = MakeExtract();
        extract->SetKeepDuplicates(c.keep);
        ASSERT_TRUE(extract->Download("COM1", &car, ui));
        const SDownloadReport& r = extract->GetLastReport();
        EXPECT_EQ(r.outcome, EDownloadOutcome::Done);
        EXPECT_EQ(r.filed, c.filed);
        EXPECT_EQ(r.already, c.already);
        EXPECT_EQ(extract->FiledAny(), c.filed > 0); // what marks the document modified
        EXPECT_EQ(car.m_journeys.GetCount(), c.count);
        EXPECT_TRUE(Sorted(car));
        EXPECT_EQ(r.keptDuplicates, c.keep);
        if (c.keep)
            EXPECT_EQ(NewJourneysLine(r), "Nahráno cest: " + std::to_string(c.filed) +
                                              ", z toho již dříve v knize: " + std::to_string(c.already));
        else
            EXPECT_EQ(NewJourneysLine(r), "Nových cest: " + std::to_string(c.filed) +
                                              ", již v knize: " + std::to_string(c.already));
    }
}

// A journey a download brought is never filed again once the user has
// corrected or deleted it: the document remembers the keys of the journeys
// as they came (and keeps them in its file).  Kept duplicates file it as
// before; a document without that memory (an older file) files it again.
TEST(OnlyNew, CorrectedOrDeletedJourneysDoNotComeBack)
{
    std::vector<CJourney> sent = GenerateJourneys(4, 11);
    sent[0].m_destination = Utf8ToCp1250("Prha");
    enum class Change { None, Correct, Delete, CorrectAndDelete };
    struct Case {
        const char* what;
        Change change;
        bool keep;          // keep duplicates on the second download
        bool forget;        // the document's file lost the memory (an older file)
        int filed, already, removed;
        const char* line;
    };
    const Case cases[] = {
        {"unchanged", Change::None, false, false, 0, 4, 0, "Nových cest: 0, již v knize: 4"},
        {"corrected", Change::Correct, false, false, 0, 3, 1, "Nových cest: 0, již v knize nebo odebráno: 4"},
        {"deleted", Change::Delete, false, false, 0, 3, 1, "Nových cest: 0, již v knize nebo odebráno: 4"},
        {"corrected and deleted", Change::CorrectAndDelete, false, false, 0, 2, 2,
         "Nových cest: 0, již v knize nebo odebráno: 4"},
        {"kept duplicates", Change::CorrectAndDelete, true, false, 4, 2, 0,
         "Nahráno cest: 4, z toho již dříve v knize: 2"},
        {"older file without the memory", Change::CorrectAndDelete, false, true, 2, 2, 0,
         "Nových cest: 2, již v knize: 2"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CUnitRig rig(MakeRecords(sent));
        CScriptedUi ui;
        auto extract = MakeExtract();
        CCar first;
        ASSERT_TRUE(extract->Download("COM1", &first, ui));
        ASSERT_EQ(first.m_journeys.GetCount(), 4);
        EXPECT_EQ(first.m_downloaded.Size(), 4u);
        // What the user did meanwhile, then saved and opened again.
        if (c.change == Change::Correct || c.change == Change::CorrectAndDelete) {
            for (auto& j : first.m_journeys)
                if (j->m_destination == Utf8ToCp1250("Prha"))
                    j->m_destination = Utf8ToCp1250("Praha");
        }
        if (c.change == Change::Delete || c.change == Change::CorrectAndDelete) {
            const std::string gone = sent[2].m_destination;
            for (int i = 0; i < first.m_journeys.GetCount(); ++i)
                if (first.m_journeys.GetAt(i)->m_destination == gone) {
                    first.m_journeys.RemoveAt(i);
                    break;
                }
        }
        if (c.forget)
            first.m_downloaded = CDownloadedKeys();
        first.Recount();
        LoadResult opened = LoadDocumentFromBytes(DocumentBytes(first));
        ASSERT_FALSE(opened.Failed()) << opened.message;
        ASSERT_TRUE(opened.car);
        CCar& car = *opened.car;
        EXPECT_EQ(car.m_downloaded.Keys(), first.m_downloaded.Keys());
        const int before = car.m_journeys.GetCount();

        extract->SetKeepDuplicates(c.keep);
        ASSERT_TRUE(extract->Download("COM1", &car, ui));
        const SDownloadReport& r = extract->GetLastReport();
        EXPECT_EQ(r.filed, c.filed);
        EXPECT_EQ(r.already, c.already);
        EXPECT_EQ(r.removed, c.removed);
        EXPECT_EQ(car.m_journeys.GetCount(), before + c.filed);
        EXPECT_EQ(NewJourneysLine(r), c.line);
        // The corrected journey stays as the user left it.
        bool prha = false, praha = false;
        for (const auto& j : car.m_journeys) {
            prha = prha || j->m_destination == Utf8ToCp1250("Prha");
            praha = praha || j->m_destination == Utf8ToCp1250("Praha");
        }
        const bool corrected = c.change == Change::Correct || c.change == Change::CorrectAndDelete;
        EXPECT_EQ(praha, corrected);
        EXPECT_EQ(prha, !corrected || c.filed > 0);
        // Every key the unit sent is remembered now, also for the older file.
        EXPECT_EQ(car.m_downloaded.Size(), 4u);
    }
}

// --- capture and replay ---------------------------------------------------------

using Bytes = std::vector<unsigned char>;

struct SReplayed {
    CCar car;
    CScriptedUi ui;
    SDownloadReport report;
};

// Plays a capture back through the downloader, as jizdopis-cli replay does.
void Replay(const CCapture& capture, SReplayed& out)
{
    CCaptureReplay replay(capture);
    auto line = replay.Line();
    CExtract extract([line] { return std::make_unique<CMemoryTransport>(line); });
    replay.Attach(extract);
    extract.Download("COM1", &out.car, out.ui);
    out.report = extract.GetLastReport();
}

// The same, from the unit's bytes alone (a capture of earlier versions).
void Replay(const Bytes& received, SReplayed& out)
{
    CCapture old;
    ASSERT_TRUE(CCapture::Parse(received, old));
    ASSERT_FALSE(old.Timed());
    Replay(old, out);
}

std::vector<CJourney> JourneysOf(const CCar& car)
{
    std::vector<CJourney> out;
    for (const auto& j : car.m_journeys)
        out.push_back(*j);
    return out;
}

TEST(Capture, HoldsWhatTheUnitSentAndReplaysToTheSameResult)
{
    struct Case {
        const char* what;
        SSimOptions options;
        EDownloadOutcome outcome;
    };
    SSimOptions good;
    good.garbage = 3;
    SSimOptions silent;
    silent.silentAt = 5;
    SSimOptions noGreeting;
    noGreeting.greeting = SSimOptions::EGreeting::Wrong;
    const Case cases[] = {
        {"good", good, EDownloadOutcome::Done},
        {"silent", silent, EDownloadOutcome::Silent},
        {"wrong greeting", noGreeting, EDownloadOutcome::GaveUp},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CUnitRig rig(Records(9, {2}), c.options);
        rig.Unit().RecordSent(true);
        CCar car;
        CScriptedUi ui;
        auto extract = MakeExtract();
        // Every case's unit answers the greeting (a wrong answer is one):
        // a pause that a slow (sanitized) run cannot miss costs nothing.
        extract->SetGreetingPause(2s);
        ASSERT_TRUE(extract->Download("COM1", &car, ui));
        ASSERT_EQ(extract->GetLastReport().outcome, c.outcome);
        const CCapture capture = extract->TakeCapture();
        EXPECT_GT(capture.ReceivedSize(), 0u);
        rig.Finish();
        EXPECT_EQ(capture.Received(), rig.Unit().SentBytes());

        // With its boundaries, and as the unit's bytes alone.
        for (const bool timed : {true, false}) {
            SCOPED_TRACE(timed ? "with its boundaries" : "the unit's bytes alone");
            SReplayed replayed;
            if (timed)
                Replay(capture, replayed);
            else
                Replay(capture.Received(), replayed);
            EXPECT_EQ(replayed.report.outcome, c.outcome);
            EXPECT_EQ(replayed.report.filed, extract->GetLastReport().filed);
            EXPECT_EQ(replayed.report.faulty, extract->GetLastReport().faulty);
            EXPECT_EQ(replayed.ui.messages, ui.messages);
            EXPECT_EQ(JourneysOf(replayed.car), JourneysOf(car));
        }
    }
}

TEST(Capture, ACancelledDownloadKeepsWhatCameUpToTheCancel)
{
    SSimOptions o;
    o.paced = true;
    CUnitRig rig(Records(20), o);
    rig.Unit().RecordSent(true);
    CCar car;
    CScriptedUi ui;
    ui.cancelAtRecords = 3;
    auto extract = MakeExtract();
    EXPECT_TRUE(extract->Download("COM1", &car, ui));
    ASSERT_EQ(extract->GetLastReport().outcome, EDownloadOutcome::Cancelled);
    const Bytes capture = extract->TakeCapture().Received();
    rig.Finish();
    const Bytes sent = rig.Unit().SentBytes();
    // Greeting, count and at least the three records that had come.
    EXPECT_GE(capture.size(), 2u + 5u + 1u + 3u * (kRecordSize + 1));
    ASSERT_LE(capture.size(), sent.size());
    EXPECT_TRUE(std::equal(capture.begin(), capture.end(), sent.begin()));
    // Played back, the capture ends like a unit that fell silent, with the
    // same journeys.
    SReplayed replayed;
    Replay(capture, replayed);
    EXPECT_EQ(replayed.report.outcome, EDownloadOutcome::Silent);
    EXPECT_EQ(JourneysOf(replayed.car), JourneysOf(car));
}

} // namespace
