#pragma once
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "device/capture.h"
#include "device/clock.h"
#include "device/download_ui.h"
#include "device/port_error.h"
#include "device/receive_queue.h"
#include "device/serial.h"

class CCar;

// Messages of a download.
namespace msg {
inline constexpr char kPortError[] = "Chyba serioveho portu";
inline constexpr char kItems[] = "Polozek %d";
inline constexpr char kFaulty[] = " Bylo nalezeno %d chybnych cest";
inline constexpr char kRetry[] = "Nemohu se pripojit ke knize jizd! Chcete to zkusit znova?";
inline constexpr char kCloseTrace[] = "Return Serial close: %d\n";
// The texts below are UTF-8; they reach the user in Windows-1250 like the
// others.
inline constexpr char kSilent[] = "Stopovník neodpovídá.";
inline constexpr char kLinkLost[] = "Spojení se stopovníkem bylo přerušeno.";
inline constexpr char kTooLong[] = "Stopovník posílá víc dat, než jeho odpověď smí mít. Nahrávání bylo ukončeno.";
inline constexpr char kTooSlow[] = "Stopovník posílá odpověď déle, než smí trvat. Nahrávání bylo ukončeno.";
inline constexpr char kCancelledKept[] = "Nahrávání bylo zrušeno, ponecháno cest: %d";
// The dump ran past what a unit can hold; came: the records that came.
std::string TooManyJourneys(int came);
// The dump came slower than a quarter of the line's speed.
std::string DumpTooSlow(int came);
// The dump broke off at a wrong marker (or never began): came of announced.
std::string DumpBrokenOff(int came, int announced);
} // namespace msg

// How the last download ended.
enum class EDownloadOutcome {
    None,      // no download yet
    Done,      // count and dump answered (the dump may have broken off)
    PortError, // the port could not be opened
    GaveUp,    // no greeting answer and the user answered No: link closed
    Silent,    // the unit fell silent after a command
    LinkLost,  // the port went away: link closed
    Cancelled, // the user cancelled; the link stays
    Overrun,   // an answer ran past its size or time bound; the link stays
};

struct SDownloadReport {
    EDownloadOutcome outcome = EDownloadOutcome::None;
    int filed = 0;         // journeys put into the car (the new ones)
    int already = 0;       // good journeys the car held already (not filed again,
                           // unless keptDuplicates)
    bool keptDuplicates = false; // journeys the car held were filed again
    int removed = 0;       // good journeys an earlier download brought that the car
                           // no longer holds as they came (corrected or deleted
                           // since): not filed again, unless keptDuplicates
    int faulty = 0;        // faulty records counted (also when not reported)
    bool brokenOff = false; // the dump stopped at a wrong marker or ran short
    int received = 0;      // journey records of the dump that came, good and faulty
    int announced = 0;     // the count the unit's count answer gave (or the count before)
    int portError = 0;     // system error code when the port failed
    std::string portDevice; // the device that failed to open
};

// The line after a download that reached the unit's count answer: how many
// journeys were new and how many the logbook held already (UTF-8,
// "Nových cest: 12, již v knize: 40", or "již v knize nebo odebráno: 43"
// when some of them were brought before and corrected or deleted since);
// when journeys the logbook held were
// filed again, how many were filed and how many of them it held
// ("Nahráno cest: 20, z toho již dříve v knize: 20").  Empty when the
// download never got that far.
std::string NewJourneysLine(const SDownloadReport& report);
// Its part after the new journeys: ", již v knize: 40" or
// ", již v knize nebo odebráno: 43".
std::string KnownJourneysPart(const SDownloadReport& report);

// The downloader: brings up the serial link the first time, greets the
// logbook unit, reads the item count, has the unit send every journey,
// files the good ones into the car and finishes.  The link stays open from
// one download to the next.
class CExtract : public ISerialOwner {
public:
    using TransportFactory = std::function<std::unique_ptr<ITransport>()>;

    CExtract();
    explicit CExtract(TransportFactory factory);
    ~CExtract() override;
    CExtract(const CExtract&) = delete;
    CExtract& operator=(const CExtract&) = delete;

    // The whole download.  false when the port could not be opened, true in
    // every other case.  What happened: GetLastReport().
    //
    // Only new journeys are filed: a good journey the car held before this
    // download (see model/journey_key.h) is counted in the report's
    // `already` and dropped, unless SetKeepDuplicates(true).
    bool Download(const std::string& port, CCar* car, IDownloadUi& ui);

    // The steps of a download (the link must be up).
    bool Greet();
    void ReadCount();
    int ReadJourneys(CCar* car);
    void Finish();

    const SDownloadReport& GetLastReport() const { return m_report; }
    // true: file every good journey, also those the car holds already.
    void SetKeepDuplicates(bool keep) { m_keepDuplicates = keep; }
    bool GetKeepDuplicates() const { return m_keepDuplicates; }
    // What passed on the line during the last download, from before its
    // greeting to its end (whatever ended it): every command sent and every
    // byte received, in order, with their times (see device/capture.h).
    // Hands it over and empties the record.
    CCapture TakeCapture();
    // Bytes received by the reader since the downloader was made.
    std::uint64_t BytesReceived() const { return m_arrived.load(std::memory_order_acquire); }
    // At least one journey was filed by the last download.
    bool FiledAny() const { return m_report.filed > 0; }
    bool HasLink() const { return m_serial != nullptr; }

    // Timing.  The greeting answer is looked at once 0xFE and one more byte
    // have come, or after the greeting pause at the latest.  The count and
    // dump answers end when no byte has come for the idle limit.  The count
    // answer takes at most its line time at 960 bytes a second plus the
    // margin plus the idle limit.  The dump may run as long as the unit keeps
    // sending at a quarter of the line's speed (kMinDumpRate): at every
    // moment it has had the margin plus the idle limit plus 1/240 s for each
    // byte that came; and it holds at most what a unit can hold
    // (kMaxDumpAnswer).
    void SetClock(IClock& clock) { m_clock = &clock; }
    IClock& Clock() const { return *m_clock; }
    // Whom a port error sends to choose the port: the program's menu or the
    // tool's port command.
    void SetPortAdvice(EPortAdvice advice) { m_portAdvice = advice; }
    void SetGreetingPause(std::chrono::milliseconds ms) { m_greetingPause = ms; }
    void SetIdleLimit(std::chrono::milliseconds ms) { m_idleLimit = ms; }
    void SetPumpInterval(std::chrono::milliseconds ms) { m_pumpInterval = ms; }
    void SetAnswerMargin(std::chrono::milliseconds ms) { m_answerMargin = ms; }
    std::chrono::milliseconds GetGreetingPause() const { return m_greetingPause; }
    // The longest time an answer of this many bytes may take.
    std::chrono::milliseconds AnswerTimeLimit(std::size_t bytes) const;

    // The most bytes a count answer may have, from its 0xFE on.
    static constexpr std::size_t kMaxCountAnswer = 256;
    // The most bytes a greeting answer may have, from its 0xFE on.
    static constexpr std::size_t kMaxGreetingAnswer = 256;
    // What the queue keeps while no command waits for an answer.
    static constexpr std::size_t kIdleQueueLimit = 65536;
    // The slowest a unit may send its dump, in bytes a second: a quarter of
    // the 960 bytes a second of the line.
    static constexpr std::size_t kMinDumpRate = 240;
    // The longest dump: every journey a unit can hold, from its 0xFE to its
    // 0xFD, whatever the count answer said.
    static constexpr std::size_t kMaxDumpAnswer = static_cast<std::size_t>(kMaxItemCount) * 82 + 2;

    // Reader side (ISerialOwner).
    void OnReceive(const unsigned char* bytes, std::size_t count) override;
    void OnLinkLost(int error) override;

    CReceiveQueue m_queue;
    std::atomic<bool> m_replyComplete{false};
    int m_itemCount = 0;
    std::unique_ptr<CSerial> m_serial;

private:
    enum class EWait {
        Complete,  // the answer has ended
        Silent,    // nothing came for the idle limit
        LinkLost,  // the port went away
        Cancelled, // the user cancelled
        TooLong,   // more bytes than the answer may have
        TooSlow,   // the answer's time ran out
        Noise,     // more noise before the answer than may come
    };
    // Takes the bytes of one answer off the queue: feed gets them in order,
    // from the answer's first byte on, never more than maxBytes in all, and
    // returns true once the answer has ended.  Bytes after the end are left
    // alone (the next command empties the queue).  The wait ends at the
    // latest after timeLimit; the idle limit applies when idle is set.
    //
    // Noise before the answer (bytes before its 0xFE, or before a 0xFD when
    // endBegins is set) is skipped and bounded on its own: at most
    // proto::kMaxNoise bytes, each adding its line time to the time limit.
    //
    // With minRate (bytes a second) the time limit grows by 1/minRate s with
    // every byte that comes, noise included: a unit that keeps up that rate
    // never runs out of time.
    using FeedFn = std::function<bool(const unsigned char* bytes, std::size_t count)>;
    EWait Collect(EDownloadPhase phase, std::size_t maxBytes, std::chrono::steady_clock::duration timeLimit,
                  std::size_t minRate, bool idle, bool endBegins, const FeedFn& feed);

    void Command(unsigned char code, std::size_t maxAnswer);
    // 0xFF and code to the unit, noted in the capture first.
    void Send(unsigned char code);
    // Ends the download after a wait that did not complete; false for a
    // complete one.
    bool EndAfterWait(EWait w);
    void Report(EDownloadPhase phase, std::size_t bytes, int records);
    void DropLink();

    TransportFactory m_factory;
    IDownloadUi* m_ui = nullptr;
    SDownloadReport m_report;
    std::chrono::milliseconds m_greetingPause{1000};
    std::chrono::milliseconds m_idleLimit{5000};
    std::chrono::milliseconds m_pumpInterval{50};
    std::chrono::milliseconds m_answerMargin{2000};

    // Wake-up of the waiting downloader by the reader.
    std::mutex m_signalMutex;
    std::condition_variable m_signal;
    std::atomic<std::uint64_t> m_arrived{0};      // bytes received ever
    std::atomic<bool> m_linkLost{false};
    bool m_cancelled = false;
    bool m_keepDuplicates = false;
    IClock* m_clock = &SystemClock();
    EPortAdvice m_portAdvice = EPortAdvice::Menu;
    std::mutex m_captureMutex;
    CCapture m_capture;
    IClock::time_point m_captureStart{};
    bool m_capturing = false;
    std::string m_overrunMessage; // UTF-8; empty: the answer's general one
    EWait m_lastWait = EWait::Complete;
    int m_pumpRecords = 0;
};
