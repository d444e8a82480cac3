/*
 * Builds the records of the simulated unit and plays the unit's side of the protocol over a
 * pseudo-terminal. Journeys become fixed-size records, which the unit holds for its whole life.
 * Serve waits for input, picks whole commands out of m_pending and passes each to Answer, which
 * composes the bytes and hands them to Send. Send and Delay go on reading into the same m_pending
 * while they wait, so a command that arrives in the middle of an answer is kept for Serve. Each of
 * the three polls m_stopFd as well, through which Stop ends the service.
 */
#include "unit_sim.h"

#include <cerrno>
#include <chrono>
#include <cstring>
#include <random>
#include <stdexcept>
#ifndef _WIN32
#include <fcntl.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>
#endif

#include "device/protocol.h"
#include "model/text.h"
#include "model/timeutil.h"

// ---------------------------------------------------------------- records

std::vector<UnitRecord> MakeRecords(const std::vector<CJourney>& journeys, const std::vector<int>& faultyAt)
{
    // Record i belongs to journey i, so the indices of the fault options address the journeys in
    // the order given.
    std::vector<UnitRecord> out(journeys.size());
    for (std::size_t i = 0; i < journeys.size(); ++i)
        EncodeRecord(journeys[i], out[i].data());
    // Done after the encoding, so only the month byte of the record changes. Indices outside the
    // list are ignored, and a repeated one does no more than the first.
    for (int i : faultyAt)
        if (i >= 0 && static_cast<std::size_t>(i) < out.size())
            out[static_cast<std::size_t>(i)][rec::kMonth] = 13;
    return out;
}

// The standard fixes the output of mt19937, and plain remainders are used because the library's
// distributions may differ between implementations. The order of the draws is part of the result:
// adding, removing or moving one changes the journeys that follow for every seed.
std::vector<CJourney> GenerateJourneys(int n, std::uint32_t seed)
{
    static const char* const kPlaces[] = {
        "Praha - Karlín", "Brno, Výstaviště", "Ostrava", "Plzeň", "Liberec", "Olomouc",
        "České Budějovice", "Hradec Králové", "Ústí nad Labem", "Pardubice", "Zlín", "Havířov",
        "Kladno", "Most", "Opava", "Frýdek-Místek", "Karviná", "Jihlava", "Teplice", "Děčín",
        "Karlovy Vary", "Chomutov", "Jablonec nad Nisou", "Mladá Boleslav", "Prostějov",
        "Přerov", "Třinec", "Česká Lípa", "Tábor", "Znojmo", "Příbram", "Cheb", "Kolín",
        "Trutnov", "Písek", "Kroměříž", "Šumperk", "Vsetín", "Uherské Hradiště", "Břeclav",
        "Hodonín", "Český Těšín", "Litoměřice", "Havlíčkův Brod", "Nový Jičín", "Žďár nad Sázavou",
        "Sklad Říčany", "Pobočka Ďáblice", "Úřad práce Ústí", "Dílna Žatec",
    };
    static const char* const kDrivers[] = {
        "Jan Novák", "Petr Svoboda", "Jiří Dvořák", "Josef Černý", "Pavel Procházka",
        "Martin Kučera", "Tomáš Veselý", "Jaroslav Horák", "Miroslav Němec", "Zdeněk Pokorný",
        "Eva Marešová", "Hana Šťastná", "Lenka Růžičková", "Věra Žáková", "Ďulinka Ťoupalová",
    };
    static const char* const kPauses[] = {
        "", "", "", "oběd", "tankování", "nakládka", "vykládka", "porucha", "čekání na zákazníka",
        "přestávka", "Úřad", "jednání",
    };
    static const unsigned char kTypes[] = {'B', 'J', 'P', 'S'};

    std::mt19937 rng(seed);
    // Takes the array by reference. As a pointer it would lose its length, and the sizeof division
    // would give a wrong count.
    auto pick = [&](auto& array) { return array[rng() % (sizeof array / sizeof array[0])]; };
    std::int32_t start = 0;
    StartFromLocal(2024, 1, 2, 6, 0, start);
    // Starts spread so that even a large unit stays inside 2030.
    const std::int32_t span = 6 * 365 * 1440;
    // The average gap between starts, in minutes, from 1 to 600. For n = 20 the span of 3153600
    // allows 157680, so 600 is used; for n = 10000 it is 315. The test for n > 0 avoids a division
    // by zero.
    const std::int32_t step = n > 0 ? std::max<std::int32_t>(1, std::min<std::int32_t>(600, span / n)) : 1;
    std::vector<CJourney> out;
    // n must not be negative: converted to size_t it would become a huge number, and reserve would
    // throw.
    out.reserve(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i) {
        CJourney j(start);
        j.m_type = kTypes[rng() % 4];
        j.m_destination = Utf8ToCp1250(pick(kPlaces));
        j.m_driver = Utf8ToCp1250(pick(kDrivers));
        int pauseMinutes = 2 * static_cast<int>(rng() % 46); // up to 1:30
        char suffix[16];
        // The minutes have no leading zero: 74 gives "_1:14" and 6 gives "_0:6".
        std::snprintf(suffix, sizeof suffix, "_%d:%d", pauseMinutes / 60, pauseMinutes % 60);
        j.m_pause = Utf8ToCp1250(pick(kPauses)) + suffix;
        j.m_distance = 1 + rng() % 480;
        // The factor from 60 to 119 over 80 varies the speed. A distance of 160 gives from 2 + 160
        // * 60 / 80 = 122 to 2 + 160 * 119 / 80 = 240.
        j.m_duration = 2 + j.m_distance * (60 + rng() % 60) / 80;
        out.push_back(std::move(j));
        // Adds from 1 to 2 * step, about step on average. The 1 makes the starts strictly rising,
        // so no two journeys begin at the same minute.
        start += 1 + static_cast<std::int32_t>(rng() % static_cast<std::uint32_t>(2 * step));
    }
    return out;
}

// The unit itself talks through a pseudo-terminal, which only POSIX
// systems have; on Windows the records above serve the tests that need no
// line.
#ifndef _WIN32
// ---------------------------------------------------------------- pty

CPty::CPty()
{
    // O_NOCTTY keeps the terminal from becoming the simulator's controlling terminal.
    m_master = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (m_master < 0 || ::grantpt(m_master) != 0 || ::unlockpt(m_master) != 0)
        throw std::runtime_error(std::string("no pseudo-terminal: ") + std::strerror(errno));
    char name[128];
    if (::ptsname_r(m_master, name, sizeof name) != 0)
        throw std::runtime_error("no pseudo-terminal name");
    m_path = name;
    // Besides holding the line open, this descriptor serves to set the terminal mode below and
    // lets HangUp see how much the program has yet to read.
    m_slave = ::open(name, O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (m_slave < 0)
        throw std::runtime_error(std::string("cannot open ") + name);
    // Raw mode matters for binary data. In the default mode the terminal would echo the unit's
    // answers back to it as input and would translate or act on some byte values.
    termios tio{};
    if (::tcgetattr(m_slave, &tio) == 0) {
        ::cfmakeraw(&tio);
        ::tcsetattr(m_slave, TCSANOW, &tio);
    }
    ::fcntl(m_master, F_SETFL, ::fcntl(m_master, F_GETFL) | O_NONBLOCK);
}

CPty::~CPty()
{
    // After an explicit HangUp both descriptors are -1, and this second call neither waits nor
    // closes anything.
    HangUp();
}

void CPty::HangUp()
{
    // What is on its way still arrives: wait (a little) until the program's
    // side has read it.  The terminal layer hands bytes on asynchronously,
    // so the input must stay empty for a few checks in a row.
    // Bytes that nobody reads any more (the port was closed) stop the wait
    // once the count has stood still for a while.
    int quiet = 0, still = 0, last = -1;
    // With 5 ms a round, the wait ends after 4 empty checks in a row (20 ms), after 40 repeats of
    // the same count above zero (200 ms), or after 400 rounds (2 s) at the latest.
    for (int i = 0; i < 400 && m_slave >= 0 && quiet < 4 && still < 40; ++i) {
        ::usleep(5000);
        int waiting = 0;
        if (::ioctl(m_slave, FIONREAD, &waiting) != 0)
            break;
        quiet = waiting == 0 ? quiet + 1 : 0;
        // Any change of the count shows that bytes still move and starts the tally again. The
        // initial -1 in last can match no count, so the first check is never taken for a
        // standstill.
        still = waiting != 0 && waiting == last ? still + 1 : 0;
        last = waiting;
    }
    if (m_slave >= 0)
        ::close(m_slave);
    if (m_master >= 0)
        ::close(m_master);
    m_slave = m_master = -1;
}

// ---------------------------------------------------------------- unit

CSimUnit::CSimUnit(std::vector<UnitRecord> records, SSimOptions options)
    : m_records(std::move(records)), m_options(options)
{
    m_stopFd = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
}

CSimUnit::~CSimUnit()
{
    if (m_stopFd >= 0)
        ::close(m_stopFd);
}

// Nothing reads the eventfd back, so it stays readable once written. A Stop that comes before
// Serve still ends it, and a stopped unit cannot serve again. It only writes to a descriptor, so a
// signal handler may call it.
void CSimUnit::Stop()
{
    (void)::eventfd_write(m_stopFd, 1);
}

// Appends all that has come to m_pending. The master is non-blocking, so the loop ends with EAGAIN
// when the input is empty, which means true; end of file or another error gives false.
bool CSimUnit::ReadInput(int fd)
{
    unsigned char buf[256];
    for (;;) {
        ssize_t n = ::read(fd, buf, sizeof buf);
        if (n > 0) {
            m_pending.insert(m_pending.end(), buf, buf + n);
            continue;
        }
        if (n < 0 && (errno == EAGAIN || errno == EINTR))
            return true;
        return false;
    }
}

bool CSimUnit::Delay(CPty& pty, int ms)
{
    using clock = std::chrono::steady_clock;
    // The end is fixed once, so input or a signal that wakes the poll early does not lengthen the
    // wait.
    const auto until = clock::now() + std::chrono::milliseconds(ms);
    for (;;) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - clock::now()).count();
        if (left <= 0)
            return true;
        pollfd p[2] = {{pty.Master(), POLLIN, 0}, {m_stopFd, POLLIN, 0}};
        const int r = ::poll(p, 2, static_cast<int>(left));
        if (r < 0 && errno != EINTR)
            return false;
        if (r > 0 && p[1].revents)
            return false;
        if (r > 0 && (p[0].revents & POLLIN) && !ReadInput(pty.Master()))
            return false;
    }
}

namespace {
// A whole command (0xFF and its byte) waits in the input.
bool HasCommand(const std::vector<unsigned char>& in)
{
    // A command byte at the very end does not count, since its second byte may come with the next
    // read. Writing i + 1 < size rather than i < size - 1 also keeps an empty input from wrapping
    // around.
    for (std::size_t i = 0; i + 1 < in.size(); ++i)
        if (in[i] == proto::kCommand)
            return true;
    return false;
}
} // namespace

std::vector<unsigned char> CSimUnit::SentBytes() const
{
    // Serve may be running in another thread and appending in Send, so the copy is made under the
    // lock.
    std::lock_guard<std::mutex> lock(m_sentMutex);
    return m_sentBytes;
}

bool CSimUnit::Send(CPty& pty, const unsigned char* data, std::size_t n)
{
    using clock = std::chrono::steady_clock;
    const auto t0 = clock::now();
    std::size_t done = 0;
    while (done < n) {
        std::size_t allowed = n;
        int waitMs = -1;
        // Unpaced, all bytes are due at once and the poll below waits without limit, until the
        // line takes more or something arrives.
        if (m_options.paced) {
            auto elapsed = std::chrono::duration_cast<std::chrono::microseconds>(clock::now() - t0).count();
            // The bytes due since t0, plus one so that the first goes out at once: 1 at the start,
            // 10 after 10 ms, 97 after 100 ms. As it counts from t0 and not from the last write, a
            // late wake-up is made up for.
            allowed = std::min<std::size_t>(n, static_cast<std::size_t>(elapsed * 960 / 1000000) + 1);
            waitMs = 10;
        }
        if (allowed > done) {
            ssize_t w = ::write(pty.Master(), data + done, allowed - done);
            if (w > 0) {
                if (m_recordSent.load()) {
                    std::lock_guard<std::mutex> lock(m_sentMutex);
                    m_sentBytes.insert(m_sentBytes.end(), data + done, data + done + w);
                }
                done += static_cast<std::size_t>(w);
                m_sent += static_cast<std::uint64_t>(w);
                // Writes go on without a poll while bytes are due and the line takes them. A new
                // command is therefore noticed only when the line is full, or when pacing makes
                // the loop wait.
                continue;
            }
            if (w < 0 && errno != EAGAIN && errno != EINTR)
                return false;
        }
        // POLLOUT is asked for only when bytes are due. Otherwise a writable line would end each
        // poll at once, and the pacing would turn into a busy loop.
        pollfd p[2] = {{pty.Master(), static_cast<short>(POLLIN | (allowed > done ? POLLOUT : 0)), 0},
                       {m_stopFd, POLLIN, 0}};
        int r = ::poll(p, 2, waitMs);
        if (r < 0 && errno != EINTR)
            return false;
        if (p[1].revents)
            return false;
        if (p[0].revents & POLLIN) {
            if (!ReadInput(pty.Master()))
                return false;
            if (HasCommand(m_pending))
                return false; // a new command breaks the answer off
        }
    }
    return true;
}

// A linear congruential generator whose state lives on between answers, so the noise differs from
// answer to answer but is the same in every run. It takes bits 16 to 23 because the low bits of
// such a generator repeat quickly.
void CSimUnit::Noise(std::vector<unsigned char>& out)
{
    for (int i = 0; i < m_options.garbage; ++i) {
        m_noise = m_noise * 1103515245u + 12345u;
        unsigned char b = static_cast<unsigned char>(m_noise >> 16);
        if (b >= proto::kEnd && b <= proto::kStart)
            b = 0x55; // never a start or an end byte
        out.push_back(b);
    }
}

// False ends Serve. An answer that was broken off still gives true: the new command waits in
// m_pending, and a stop or a lost line shows up in Serve's own poll.
bool CSimUnit::Answer(CPty& pty, unsigned char command)
{
    std::vector<unsigned char> out;
    switch (command) {
    case proto::kGreeting: {
        // Counted over the life of the unit and before any fault applies, so an unanswered
        // greeting counts as well.
        const bool first = ++m_greetings == 1;
        if (m_options.greeting == SSimOptions::EGreeting::None)
            return true;
        if (first && m_options.lateGreetingMs > 0 && !Delay(pty, m_options.lateGreetingMs))
            return !m_hungUp;
        const bool wrong =
            m_options.greeting == SSimOptions::EGreeting::Wrong || (first && m_options.wrongFirstGreeting);
        Noise(out);
        out.push_back(proto::kStart);
        out.push_back(wrong ? 0x05 : proto::kReady);
        break;
    }
    case proto::kCount: {
        ++m_counts;
        if (m_options.silentAfter == SSimOptions::ESilence::Count)
            return true;
        int n = m_options.countOverride >= 0 ? m_options.countOverride : static_cast<int>(m_records.size());
        // The count goes out as two digits to the base 250, so 1234 becomes 4 and 234. The limit
        // of 63249 gives 252 and 249, which keeps both bytes below the end and start bytes.
        if (n > 252 * 250 + 249)
            n = 252 * 250 + 249;
        Noise(out);
        out.insert(out.end(), {proto::kStart, proto::kCount, static_cast<unsigned char>(n / 250)});
        if (!m_options.shortCount)
            out.push_back(static_cast<unsigned char>(n % 250));
        out.push_back(proto::kEnd);
        break;
    }
    case proto::kDump: {
        ++m_dumps;
        if (m_options.silentAfter == SSimOptions::ESilence::Dump)
            return true;
        Noise(out);
        out.push_back(proto::kStart);
        // Sent in slices so that a hang-up or silence can fall in between
        // and a large dump needs no large buffer.
        const std::size_t kSlice = 512;
        for (std::size_t i = 0; i < m_records.size(); ++i) {
            const int index = static_cast<int>(i);
            // What has been collected goes out first, so the program gets exactly the records
            // before this one. When both faults name the same record, the hang-up wins.
            if (index == m_options.hangupAt || index == m_options.silentAt) {
                if (!Send(pty, out.data(), out.size()))
                    return !m_hungUp;
                if (index == m_options.hangupAt) {
                    pty.HangUp();
                    m_hungUp = true;
                    return false;
                }
                return true; // silent: no more bytes, no end
            }
            out.push_back(index == m_options.wrongMarkerAt ? 0x07 : proto::kRecord);
            out.insert(out.end(), m_records[i].begin(), m_records[i].end());
            // The 1 stands for the marker byte before each record, so a slice holds about 512
            // records.
            if (out.size() >= kSlice * (kRecordSize + 1)) {
                if (!Send(pty, out.data(), out.size()))
                    return true;
                out.clear();
            }
        }
        // An index past the last record hangs up after the whole dump, in place of the end byte.
        // With 20 records, 20 or more does this; with none, any index does.
        if (m_options.hangupAt >= 0 && static_cast<std::size_t>(m_options.hangupAt) >= m_records.size()) {
            Send(pty, out.data(), out.size());
            pty.HangUp();
            m_hungUp = true;
            return false;
        }
        out.push_back(proto::kEnd);
        break;
    }
    case proto::kFinish:
        ++m_finishes;
        return true;
    default:
        return true;
    }
    Send(pty, out.data(), out.size());
    return true;
}

CSimUnit::EEnd CSimUnit::Serve(CPty& pty)
{
    // Half a command left from an earlier line must not join the first byte of the new one.
    m_hungUp = false;
    m_pending.clear();
    for (;;) {
        // Handle every whole command that has come.
        std::size_t i = 0;
        // Bytes before a command byte are skipped and go away with the next command. A command
        // byte at the very end stays until its partner arrives.
        while (i + 1 < m_pending.size()) {
            if (m_pending[i] != proto::kCommand) {
                ++i;
                continue;
            }
            unsigned char command = m_pending[i + 1];
            // The command has to leave m_pending before Answer runs. Send looks for a command
            // there whenever input arrives, and would take this one for a new command and break
            // off its own answer.
            m_pending.erase(m_pending.begin(), m_pending.begin() + static_cast<std::ptrdiff_t>(i + 2));
            i = 0;
            if (!Answer(pty, command))
                return m_hungUp ? EEnd::HungUp : EEnd::Error;
        }
        pollfd p[2] = {{pty.Master(), POLLIN, 0}, {m_stopFd, POLLIN, 0}};
        int r = ::poll(p, 2, -1);
        if (r < 0 && errno != EINTR)
            return EEnd::Error;
        if (p[1].revents)
            return EEnd::Stopped;
        // Input is looked at before the hang-up flags, so commands that came before the line went
        // away are still read.
        if (p[0].revents & POLLIN) {
            if (!ReadInput(pty.Master()))
                return EEnd::Error;
        } else if (p[0].revents & (POLLHUP | POLLERR | POLLNVAL)) {
            return EEnd::Error;
        }
    }
}
#endif // !_WIN32
