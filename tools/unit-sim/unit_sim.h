#pragma once
#include <array>
#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

#include "device/record.h"
#include "model/journey.h"

// A simulated Stopovnik 2 logbook unit at the far end of a pseudo-terminal:
// it answers the greeting, the count and the dump commands with the
// journeys it holds, and can misbehave in the ways a real unit or line does.

using UnitRecord = std::array<unsigned char, kRecordSize>;

struct SSimOptions {
    enum class EGreeting { Ready, None, Wrong };
    enum class ESilence { None, Count, Dump };

    bool paced = false;         // 960 bytes a second, as 9600 baud carries them
    EGreeting greeting = EGreeting::Ready;
    int lateGreetingMs = 0;     // the first greeting is answered this late
    bool wrongFirstGreeting = false; // the first greeting is answered 0xFE 0x05
    int garbage = 0;            // bytes of noise before every 0xFE
    int countOverride = -1;     // announce this count instead of the real one
    bool shortCount = false;    // a count answer cut short: 0xFE 0x01 hi 0xFD
    int wrongMarkerAt = -1;     // record index that gets a wrong marker
    int silentAt = -1;          // stop sending (no 0xFD) before this record
    ESilence silentAfter = ESilence::None; // no answer at all to this command
    int hangupAt = -1;          // hang up the line before this record
};

// Journeys to records; faulty indices get month 13.
std::vector<UnitRecord> MakeRecords(const std::vector<CJourney>& journeys, const std::vector<int>& faultyAt = {});

// n journeys with realistic Czech destinations and drivers, all four types,
// pauses, rising starts from 2024 on.  The same seed gives the same journeys.
std::vector<CJourney> GenerateJourneys(int n, std::uint32_t seed);

// A pseudo-terminal pair.  The unit keeps the far side open too, so that the
// line does not hang up when the program closes its port.
class CPty {
public:
    CPty();   // throws std::runtime_error when no pseudo-terminal can be had
    ~CPty();
    CPty(const CPty&) = delete;
    CPty& operator=(const CPty&) = delete;

    int Master() const { return m_master; }
    const std::string& DevicePath() const { return m_path; }
    // Closes the unit's side: the program's port sees a hang-up.
    void HangUp();

private:
    int m_master = -1;
    int m_slave = -1;
    std::string m_path;
};

class CSimUnit {
public:
    enum class EEnd { Stopped, HungUp, Error };

    CSimUnit(std::vector<UnitRecord> records, SSimOptions options);
    ~CSimUnit();

    // Answers commands on the pty until Stop() is called or the line is hung
    // up by the hang-up fault.
    EEnd Serve(CPty& pty);
    // Ends Serve from another thread.
    void Stop();

    // What the unit has seen, for tests.
    int Greetings() const { return m_greetings.load(); }
    int Counts() const { return m_counts.load(); }
    int Dumps() const { return m_dumps.load(); }
    int Finishes() const { return m_finishes.load(); }
    std::uint64_t BytesSent() const { return m_sent.load(); }
    // Keeps every byte sent from now on (for tests; off by default).
    void RecordSent(bool on) { m_recordSent.store(on); }
    // The bytes kept, in order.
    std::vector<unsigned char> SentBytes() const;

private:
    // Sends the bytes, pacing them when asked; keeps reading commands.
    // false when a new command interrupted the answer (its bytes are left
    // in m_pending) or the line went away.
    bool Send(CPty& pty, const unsigned char* data, std::size_t n);
    bool Answer(CPty& pty, unsigned char command);
    void Noise(std::vector<unsigned char>& out);
    bool ReadInput(int fd);
    // Waits ms, reading what comes meanwhile (commands wait their turn);
    // false when stopped or the line went away.
    bool Delay(CPty& pty, int ms);

    std::vector<UnitRecord> m_records;
    SSimOptions m_options;
    int m_stopFd = -1;
    std::vector<unsigned char> m_pending; // received, not yet handled
    bool m_hungUp = false;
    std::uint32_t m_noise = 12345;
    std::atomic<int> m_greetings{0}, m_counts{0}, m_dumps{0}, m_finishes{0};
    std::atomic<std::uint64_t> m_sent{0};
    std::atomic<bool> m_recordSent{false};
    mutable std::mutex m_sentMutex;
    std::vector<unsigned char> m_sentBytes;
};
