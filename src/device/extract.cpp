#include "device/extract.h"

#include <cstdio>
#include <cstring>
#include <thread>

#include "device/protocol.h"
#include "device/record.h"
#include "model/car.h"
#include "model/trace.h"

namespace {

std::string Format(const char* format, int value)
{
    char buf[128];
    int n = std::snprintf(buf, sizeof buf, format, value);
    return std::string(buf, n > 0 ? static_cast<std::size_t>(n) : 0);
}

} // namespace

CExtract::CExtract() : CExtract([] { return CreateSystemTransport(); }) {}

CExtract::CExtract(TransportFactory factory) : m_factory(std::move(factory)) {}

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
    m_queue.Append(bytes, count);
    m_arrived.fetch_add(count, std::memory_order_release);
    if (std::memchr(bytes, proto::kEnd, count)) {
        // The 0xFD is in the queue before the flag can be seen.
        m_replyComplete.store(true, std::memory_order_release);
        std::lock_guard<std::mutex> lock(m_signalMutex);
        m_signal.notify_all();
    }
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

void CExtract::Pause(std::chrono::milliseconds ms)
{
    using clock = std::chrono::steady_clock;
    const auto deadline = clock::now() + ms;
    const std::uint64_t base = m_arrived.load(std::memory_order_acquire);
    for (;;) {
        auto now = clock::now();
        if (now >= deadline || m_cancelled)
            return;
        auto step = std::min<clock::duration>(deadline - now, m_pumpInterval);
        std::this_thread::sleep_for(step);
        Report(EDownloadPhase::Greeting, m_arrived.load(std::memory_order_acquire) - base, 0);
    }
}

void CExtract::Command(unsigned char code)
{
    m_queue.RemoveAll();
    m_replyComplete.store(false, std::memory_order_release);
    if (m_serial) {
        m_serial->Write(proto::kCommand);
        m_serial->Write(code);
    }
}

CExtract::EWait CExtract::WaitForReply(EDownloadPhase phase, const std::function<bool()>& onPump)
{
    using clock = std::chrono::steady_clock;
    const std::uint64_t base = m_arrived.load(std::memory_order_acquire);
    std::uint64_t seen = base;
    auto lastActivity = clock::now();
    for (;;) {
        if (m_replyComplete.load(std::memory_order_acquire))
            return EWait::Complete;
        if (m_linkLost.load(std::memory_order_acquire))
            return EWait::LinkLost;
        {
            std::unique_lock<std::mutex> lock(m_signalMutex);
            m_signal.wait_for(lock, m_pumpInterval, [this] {
                return m_replyComplete.load(std::memory_order_acquire) || m_linkLost.load(std::memory_order_acquire);
            });
        }
        if (onPump && onPump())
            return EWait::Complete;
        if (m_replyComplete.load(std::memory_order_acquire))
            return EWait::Complete;
        const std::uint64_t now = m_arrived.load(std::memory_order_acquire);
        if (now != seen) {
            seen = now;
            lastActivity = clock::now();
        } else if (clock::now() - lastActivity >= m_idleLimit) {
            return EWait::Silent;
        }
        Report(phase, now - base, m_pumpRecords);
        if (m_cancelled)
            return EWait::Cancelled;
    }
}

bool CExtract::Greet()
{
    m_queue.RemoveAll();
    if (m_serial) {
        m_serial->Write(proto::kCommand);
        m_serial->Write(proto::kGreeting);
    }
    Pause(m_greetingPause);
    std::vector<unsigned char> answer;
    m_queue.TakeAll(answer);
    return ParseGreetingAnswer(answer.data(), answer.size());
}

void CExtract::ReadCount()
{
    m_lastWait = EWait::Complete;
    Command(proto::kCount);
    m_pumpRecords = 0;
    EWait w = WaitForReply(EDownloadPhase::Count, nullptr);
    m_lastWait = w;
    if (w != EWait::Complete)
        return;
    std::vector<unsigned char> answer;
    m_queue.TakeAll(answer);
    ParseCountAnswer(answer.data(), answer.size(), m_itemCount);
}

int CExtract::ReadJourneys(CCar* car)
{
    m_lastWait = EWait::Complete;
    Command(proto::kDump);
    CDumpParser parser;
    CStartCache cache;
    int faulty = 0;
    int filed = 0;
    std::vector<unsigned char> chunk;
    m_pumpRecords = 0;
    auto onRecord = [&](const unsigned char* record) {
        auto journey = std::make_unique<CJourney>(0);
        if (DecodeRecordInto(record, *journey, &cache)) {
            if (car)
                car->InsertSorted(std::move(journey));
            ++filed;
        } else {
            ++faulty;
        }
        ++m_pumpRecords;
    };
    // Journeys are decoded and filed as they arrive, so that a dump that
    // stops halfway keeps what came before.
    auto pump = [&]() {
        chunk.clear();
        m_queue.TakeAll(chunk);
        parser.Feed(chunk.data(), chunk.size(), onRecord);
        return parser.Ended();
    };
    EWait w = WaitForReply(EDownloadPhase::Dump, pump);
    m_lastWait = w;
    pump();
    if (w == EWait::Complete)
        parser.Finish();
    m_report.filed += filed;
    m_report.faulty += faulty;
    if (parser.State() == CDumpParser::EState::Done)
        return faulty;
    m_report.brokenOff = w == EWait::Complete;
    return 0;
}

void CExtract::Finish()
{
    if (m_serial) {
        m_serial->Write(proto::kCommand);
        m_serial->Write(proto::kFinish);
    }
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
        m_ui->Message(msg::kSilent);
        return true;
    case EWait::Cancelled:
        m_report.outcome = EDownloadOutcome::Cancelled;
        Finish();
        return true;
    case EWait::LinkLost:
        m_report.outcome = EDownloadOutcome::LinkLost;
        DropLink();
        m_ui->Message(msg::kLinkLost);
        return true;
    }
    return false;
}

bool CExtract::Download(const std::string& port, CCar* car, IDownloadUi& ui)
{
    m_ui = &ui;
    m_report = SDownloadReport();
    m_cancelled = false;
    struct Reset {
        IDownloadUi*& ui;
        ~Reset() { ui = nullptr; }
    } reset{m_ui};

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
            ui.Message(msg::kPortError);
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
