#include "device/extract.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <optional>
#include <thread>

#include "device/port_error.h"
#include "settings/port_names.h"
#include "device/protocol.h"
#include "device/record.h"
#include "model/car.h"
#include "model/czech_plural.h"
#include "model/journey_key.h"
#include "model/text.h"
#include "model/trace.h"

namespace {

std::string Format(const char* format, int value)
{
    char buf[128];
    int n = std::snprintf(buf, sizeof buf, format, value);
    return std::string(buf, n > 0 ? static_cast<std::size_t>(n) : 0);
}

// "Přišlo 12 cest, přijaté cesty zůstávají."
std::string CameAndKept(int came)
{
    if (came <= 0)
        return "Nepřišla žádná cesta.";
    return std::string(CzechForm(came, "Přišla", "Přišly", "Přišlo")) + " " + CzechCount(came, "cesta", "cesty", "cest") +
           ", přijaté cesty zůstávají.";
}

} // namespace

std::string KnownJourneysPart(const SDownloadReport& report)
{
    if (report.removed > 0)
        return ", již v knize nebo odebráno: " + std::to_string(report.already + report.removed);
    return ", již v knize: " + std::to_string(report.already);
}

std::string msg::TooManyJourneys(int came)
{
    return "Stopovník posílá víc cest, než může mít (nejvýše " + CzechNumber(kMaxItemCount) +
           "). Nahrávání bylo ukončeno. " + CameAndKept(came);
}

std::string msg::DumpTooSlow(int came)
{
    return "Stopovník posílá cesty příliš pomalu (méně než " +
           CzechCount(static_cast<std::int64_t>(CExtract::kMinDumpRate), "bajt", "bajty", "bajtů") +
           " za sekundu, čtvrtina rychlosti linky). Nahrávání bylo ukončeno. " + CameAndKept(came);
}

std::string msg::DumpBrokenOff(int came, int announced)
{
    return "Výpis cest skončil předčasně: stopovník poslal chybnou značku záznamu. " +
           std::string(CzechForm(came, "Přišla", "Přišly", "Přišlo")) + " " +
           CzechCount(came, "cesta", "cesty", "cest") + " z " + CzechNumber(announced) + " " +
           CzechForm(announced, "ohlášené", "ohlášených", "ohlášených") + ", přijaté cesty zůstávají.";
}

std::string NewJourneysLine(const SDownloadReport& report)
{
    switch (report.outcome) {
    case EDownloadOutcome::Done:
    case EDownloadOutcome::Silent:
    case EDownloadOutcome::LinkLost:
    case EDownloadOutcome::Cancelled:
    case EDownloadOutcome::Overrun:
        break;
    default:
        return std::string();
    }
    if (report.keptDuplicates)
        return "Nahráno cest: " + std::to_string(report.filed) +
               ", z toho již dříve v knize: " + std::to_string(report.already);
    return "Nových cest: " + std::to_string(report.filed) + KnownJourneysPart(report);
}

CCapture CExtract::TakeCapture()
{
    std::lock_guard<std::mutex> lock(m_captureMutex);
    CCapture out = std::move(m_capture);
    m_capture = CCapture();
    return out;
}

CExtract::CExtract() : CExtract([] { return CreateSystemTransport(); }) {}

CExtract::CExtract(TransportFactory factory) : m_factory(std::move(factory))
{
    m_queue.SetLimit(kIdleQueueLimit);
}

CExtract::~CExtract()
{
    // The reader must be gone before the queue it fills.
    if (m_serial)
        m_serial->Close();
    m_serial.reset();
    m_queue.RemoveAll();
}

void CExtract::OnReceive(const unsigned char* bytes, std::size_t count)
{
    {
        // A capture holds no more than a download can bring, so that every
        // capture can be played back.
        std::lock_guard<std::mutex> lock(m_captureMutex);
        if (m_capturing) {
            const auto since = std::chrono::duration_cast<std::chrono::microseconds>(m_clock->Now() - m_captureStart);
            m_capture.AddReceived(since.count(), bytes, count);
        }
    }
    m_queue.Append(bytes, count);
    m_arrived.fetch_add(count, std::memory_order_release);
    // The 0xFD is in the queue before the flag can be seen.  The flag only
    // tells that an end byte came; where an answer ends is decided on its
    // bytes (a record may hold a 0xFD).
    if (std::memchr(bytes, proto::kEnd, count))
        m_replyComplete.store(true, std::memory_order_release);
    std::lock_guard<std::mutex> lock(m_signalMutex);
    m_signal.notify_all();
}

void CExtract::OnLinkLost(int)
{
    m_linkLost.store(true, std::memory_order_release);
    std::lock_guard<std::mutex> lock(m_signalMutex);
    m_signal.notify_all();
}

void CExtract::Report(EDownloadPhase phase, std::size_t bytes, int records)
{
    if (!m_ui)
        return;
    SDownloadProgress p;
    p.phase = phase;
    p.bytes = bytes;
    p.records = records;
    p.announced = m_itemCount;
    m_ui->Progress(p);
    if (m_ui->IsCancelled())
        m_cancelled = true;
}

std::chrono::milliseconds CExtract::AnswerTimeLimit(std::size_t bytes) const
{
    // 9600 baud carries at most 960 bytes a second.
    const auto lineTime = std::chrono::milliseconds(static_cast<std::int64_t>(bytes) * 1000 / 960 + 1);
    return lineTime + lineTime / 10 + m_answerMargin + m_idleLimit;
}

void CExtract::Send(unsigned char code)
{
    if (!m_serial)
        return;
    {
        // Noted before it goes out: an answer can come before Write returns.
        std::lock_guard<std::mutex> lock(m_captureMutex);
        if (m_capturing) {
            const unsigned char command[2] = {proto::kCommand, code};
            const auto since = std::chrono::duration_cast<std::chrono::microseconds>(m_clock->Now() - m_captureStart);
            m_capture.AddSent(since.count(), command, 2);
        }
    }
    m_serial->Write(proto::kCommand);
    m_serial->Write(code);
}

void CExtract::Command(unsigned char code, std::size_t maxAnswer)
{
    m_queue.RemoveAll();
    m_queue.SetLimit(proto::kMaxNoise + maxAnswer + 1);
    m_replyComplete.store(false, std::memory_order_release);
    Send(code);
}

CExtract::EWait CExtract::Collect(EDownloadPhase phase, std::size_t maxBytes,
                                  std::chrono::steady_clock::duration timeLimit, std::size_t minRate, bool idle,
                                  bool endBegins, const FeedFn& feed)
{
    using time_point = IClock::time_point;
    const time_point start = m_clock->Now();
    time_point deadline = start + timeLimit;
    time_point lastActivity = start;
    time_point lastReport = start;
    std::size_t total = 0;
    std::size_t noise = 0;
    std::uint64_t came = 0; // every byte taken, noise included
    bool begun = false;
    std::vector<unsigned char> chunk;
    Report(phase, 0, m_pumpRecords);
    if (m_cancelled)
        return EWait::Cancelled;
    for (;;) {
        // Seen before the queue is drained: every byte that came before the
        // port went away is in the queue by then.
        const bool lost = m_linkLost.load(std::memory_order_acquire);
        const std::uint64_t seen = m_arrived.load(std::memory_order_acquire);
        chunk.clear();
        m_queue.TakeAll(chunk);
        const time_point now = m_clock->Now();
        if (!chunk.empty()) {
            lastActivity = now;
            came += chunk.size();
            if (minRate > 0)
                deadline = start + timeLimit +
                           std::chrono::microseconds(static_cast<std::int64_t>(came * 1000000 / minRate));
            std::size_t at = 0;
            if (!begun) {
                // Noise: skipped, and given the time the line needs for it.
                while (at < chunk.size() && chunk[at] != proto::kStart && !(endBegins && chunk[at] == proto::kEnd))
                    ++at;
                noise += at;
                if (noise > proto::kMaxNoise)
                    return EWait::Noise;
                if (minRate == 0) {
                    const auto lineTime = std::chrono::microseconds(static_cast<std::int64_t>(at) * 1000000 / 960);
                    deadline += lineTime + lineTime / 10;
                }
                begun = at < chunk.size();
            }
            const std::size_t avail = chunk.size() - at;
            if (avail > 0) {
                const std::size_t room = maxBytes - total;
                const std::size_t n = avail < room ? avail : room;
                total += n;
                if (n > 0 && feed(chunk.data() + at, n))
                    return EWait::Complete;
                if (avail > room || total >= maxBytes)
                    return EWait::TooLong;
            }
        }
        if (lost)
            return EWait::LinkLost;
        if (now >= deadline)
            return EWait::TooSlow;
        if (idle && now - lastActivity >= m_idleLimit)
            return EWait::Silent;
        if (now - lastReport >= m_pumpInterval) {
            lastReport = now;
            Report(phase, total, m_pumpRecords);
            if (m_cancelled)
                return EWait::Cancelled;
        }
        auto wake = std::min<time_point>(deadline, lastReport + m_pumpInterval);
        if (idle)
            wake = std::min<time_point>(wake, lastActivity + m_idleLimit);
        std::unique_lock<std::mutex> lock(m_signalMutex);
        m_clock->WaitUntil(lock, m_signal, wake, [&] {
            return m_arrived.load(std::memory_order_acquire) != seen || m_linkLost.load(std::memory_order_acquire);
        });
    }
}

bool CExtract::Greet()
{
    m_lastWait = EWait::Complete;
    m_queue.RemoveAll();
    m_queue.SetLimit(proto::kMaxNoise + kMaxGreetingAnswer + 1);
    Send(proto::kGreeting);
    // The answer is looked at once 0xFE and the byte after it have come, or
    // when the pause is over.
    std::vector<unsigned char> answer;
    EWait w = Collect(EDownloadPhase::Greeting, kMaxGreetingAnswer, m_greetingPause, 0, false, false,
                      [&](const unsigned char* b, std::size_t n) {
                          answer.insert(answer.end(), b, b + n);
                          return answer.size() >= 2;
                      });
    if (w == EWait::Cancelled || w == EWait::LinkLost)
        m_lastWait = w;
    return ParseGreetingAnswer(answer.data(), answer.size());
}

void CExtract::ReadCount()
{
    m_lastWait = EWait::Complete;
    m_pumpRecords = 0;
    // Room for the answer and for the rest of one that runs past its bound:
    // the rest is taken off the line up to its 0xFD, so that no tail of it
    // is left for the dump to read.
    const std::size_t room = kMaxCountAnswer + proto::kMaxNoise;
    Command(proto::kCount, room);
    // The count answer ends at its first 0xFD.
    std::vector<unsigned char> answer;
    bool overlong = false;
    EWait w = Collect(EDownloadPhase::Count, room, AnswerTimeLimit(room), 0, true, true,
                      [&](const unsigned char* b, std::size_t n) {
                          const void* end = std::memchr(b, proto::kEnd, n);
                          const std::size_t take =
                              end ? static_cast<std::size_t>(static_cast<const unsigned char*>(end) - b) + 1 : n;
                          if (answer.size() + take > kMaxCountAnswer)
                              overlong = true;
                          else
                              answer.insert(answer.end(), b, b + take);
                          return end != nullptr;
                      });
    // More bytes than a count answer may have is a wrong answer: the count
    // keeps its value and the download goes on (the dump has its own bounds).
    m_lastWait = w == EWait::TooLong || w == EWait::Noise ? EWait::Complete : w;
    if (w != EWait::Complete || overlong)
        return;
    ParseCountAnswer(answer.data(), answer.size(), m_itemCount);
}

int CExtract::ReadJourneys(CCar* car)
{
    m_lastWait = EWait::Complete;
    m_pumpRecords = 0;
    // The count plays no part: the dump runs to its end byte, bounded by
    // what a unit can hold and by the pace it keeps.
    const std::size_t maxBytes = kMaxDumpAnswer;
    Command(proto::kDump, maxBytes);
    CDumpParser parser;
    CStartCache cache;
    int faulty = 0;
    int filed = 0;
    int already = 0;
    int good = 0;
    // What the car held before this download.
    std::optional<CKnownJourneys> known;
    // Also when every journey is filed: the count then tells how many of
    // them were there before.
    if (car)
        known.emplace(*car);
    // Journeys are decoded and filed as they arrive, so that a dump that
    // stops halfway keeps what came before.
    auto onRecord = [&](const unsigned char* record) {
        auto journey = std::make_unique<CJourney>(0);
        if (DecodeRecordInto(record, *journey, &cache)) {
            ++good;
            const auto k = known ? known->Find(*journey) : CKnownJourneys::EKnown::No;
            const bool held = k == CKnownJourneys::EKnown::InLogbook;
            // brought before, corrected or deleted since
            const bool removed = k == CKnownJourneys::EKnown::Downloaded && !m_keepDuplicates;
            if (held)
                ++already;
            if (removed)
                ++m_report.removed;
            if ((held || removed) && !m_keepDuplicates) {
                // dropped: the logbook has it
            } else {
                if (car)
                    car->InsertSorted(std::move(journey));
                ++filed;
            }
        } else {
            ++faulty;
        }
        ++m_pumpRecords;
    };
    EWait w = Collect(EDownloadPhase::Dump, maxBytes, m_answerMargin + m_idleLimit, kMinDumpRate, true, true,
                      [&](const unsigned char* b, std::size_t n) {
                          parser.Feed(b, n, onRecord);
                          return parser.AnswerEnded();
                      });
    if (w != EWait::Complete)
        parser.Finish();
    if (known)
        known->Remember(*car);
    m_report.filed += filed;
    m_report.already += already;
    m_report.faulty += faulty;
    m_report.received = static_cast<int>(parser.Records());
    m_report.announced = m_itemCount;
    // The good journeys that came stay (those the logbook held too).
    if (w == EWait::TooLong)
        m_overrunMessage = msg::TooManyJourneys(good);
    else if (w == EWait::TooSlow)
        m_overrunMessage = msg::DumpTooSlow(good);
    // Noise past its bound is a wrong answer like any other too long one.
    m_lastWait = w == EWait::Noise ? EWait::TooLong : w;
    if (parser.State() == CDumpParser::EState::Done)
        return faulty;
    m_report.brokenOff = w == EWait::Complete;
    return 0;
}

void CExtract::Finish()
{
    Send(proto::kFinish);
}

void CExtract::DropLink()
{
    if (!m_serial)
        return;
    bool closed = m_serial->Close();
    Trace(Format(msg::kCloseTrace, closed ? 1 : 0));
    m_serial.reset();
}

bool CExtract::EndAfterWait(EWait w)
{
    switch (w) {
    case EWait::Complete:
        return false;
    case EWait::Silent:
        m_report.outcome = EDownloadOutcome::Silent;
        Finish();
        m_ui->Message(Utf8ToCp1250(msg::kSilent));
        return true;
    case EWait::Cancelled:
        m_report.outcome = EDownloadOutcome::Cancelled;
        Finish();
        m_ui->Status(Utf8ToCp1250(Format(msg::kCancelledKept, m_report.filed)));
        return true;
    case EWait::TooLong:
    case EWait::TooSlow:
    case EWait::Noise:
        m_report.outcome = EDownloadOutcome::Overrun;
        Finish();
        if (!m_overrunMessage.empty())
            m_ui->Message(Utf8ToCp1250(m_overrunMessage));
        else
            m_ui->Message(Utf8ToCp1250(w == EWait::TooSlow ? msg::kTooSlow : msg::kTooLong));
        return true;
    case EWait::LinkLost:
        m_report.outcome = EDownloadOutcome::LinkLost;
        DropLink();
        m_ui->Message(Utf8ToCp1250(msg::kLinkLost));
        return true;
    }
    return false;
}

bool CExtract::Download(const std::string& port, CCar* car, IDownloadUi& ui)
{
    m_ui = &ui;
    m_report = SDownloadReport();
    m_report.keptDuplicates = m_keepDuplicates;
    m_cancelled = false;
    m_overrunMessage.clear();
    {
        std::lock_guard<std::mutex> lock(m_captureMutex);
        m_capture.Clear();
        m_capture.greetingPauseMs = static_cast<std::uint32_t>(m_greetingPause.count());
        m_capture.idleLimitMs = static_cast<std::uint32_t>(m_idleLimit.count());
        m_capture.answerMarginMs = static_cast<std::uint32_t>(m_answerMargin.count());
        m_captureStart = m_clock->Now();
        m_capturing = true;
    }
    struct Reset {
        CExtract& self;
        ~Reset()
        {
            self.m_ui = nullptr;
            self.m_queue.SetLimit(kIdleQueueLimit);
            std::lock_guard<std::mutex> lock(self.m_captureMutex);
            self.m_capturing = false;
        }
    } reset{*this};

    if (!m_serial) {
        int index = 0;
        ui.ChoosePort(index);
        std::string name = port;
        if (index >= 0 && index <= 3)
            name = "COM" + std::to_string(index + 1);
        m_linkLost.store(false, std::memory_order_release);
        auto link = std::make_unique<CSerial>(m_factory());
        link->SetOwner(this);
        int err = link->Open(name);
        if (err == 0) {
            err = link->Start();
            if (err != 0)
                link->Close(); // no reader: the port is of no use
        }
        if (err != 0) {
            m_report.outcome = EDownloadOutcome::PortError;
            m_report.portError = err;
            m_report.portDevice = PortDevicePath(name);
            // The heading, then why and what to do about it.
            std::string reason;
            if (!TryUtf8ToCp1250(PortErrorReason(m_report.portDevice, err, m_portAdvice), reason))
                reason.clear();
            ui.Message(reason.empty() ? std::string(msg::kPortError) : std::string(msg::kPortError) + "\n\n" + reason);
            return false;
        }
        m_serial = std::move(link);
    }

    for (;;) {
        if (m_linkLost.load(std::memory_order_acquire)) {
            EndAfterWait(EWait::LinkLost);
            return true;
        }
        bool greeted = Greet();
        if (m_cancelled) {
            EndAfterWait(EWait::Cancelled);
            return true;
        }
        if (greeted) {
            ReadCount();
            if (EndAfterWait(m_lastWait))
                return true;
            ui.Message(Format(msg::kItems, m_itemCount));
            int n = ReadJourneys(car);
            if (m_lastWait != EWait::Complete) {
                EndAfterWait(m_lastWait);
                return true;
            }
            Finish();
            if (n > 0)
                ui.Message(Format(msg::kFaulty, n));
            // The journeys that came stay; the user learns that more were
            // announced than came.
            if (m_report.brokenOff)
                ui.Message(Utf8ToCp1250(msg::DumpBrokenOff(m_report.received, m_report.announced)));
            m_report.outcome = EDownloadOutcome::Done;
            return true;
        }
        if (m_linkLost.load(std::memory_order_acquire)) {
            EndAfterWait(EWait::LinkLost);
            return true;
        }
        if (!ui.AskRetry(msg::kRetry)) {
            DropLink();
            m_report.outcome = EDownloadOutcome::GaveUp;
            return true;
        }
    }
}
