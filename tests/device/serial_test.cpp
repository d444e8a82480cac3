// The serial link and its reader thread over a pseudo-terminal.
#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <sys/stat.h>
#include <condition_variable>
#include <mutex>
#include <sys/resource.h>
#include <thread>
#include <unistd.h>

#include "device/extract.h"
#include "device/serial.h"
#include "support/test_env.h"
#include "unit_sim.h"

namespace {

using namespace std::chrono_literals;

// Collects what the reader delivers.
class CCollector : public ISerialOwner {
public:
    // Runs on the reader's thread while the test waits on its own, so the bytes are added under
    // the lock before the waiting side is woken.
    void OnReceive(const unsigned char* b, std::size_t n) override
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        bytes.insert(bytes.end(), b, b + n);
        m_cv.notify_all();
    }
    void OnLinkLost(int error) override
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        lost = true;
        lostError = error;
        m_cv.notify_all();
    }
    bool WaitFor(std::size_t n)
    {
        // The condition is tested before the first wait, so bytes that came before this call count
        // as well. After three seconds without enough of them the result is false and the test
        // fails instead of hanging.
        std::unique_lock<std::mutex> lock(m_mutex);
        return m_cv.wait_for(lock, 3s, [&] { return bytes.size() >= n; });
    }
    bool WaitLost()
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        return m_cv.wait_for(lock, 3s, [&] { return lost; });
    }
    std::vector<unsigned char> Bytes()
    {
        // Hands out a copy made under the lock, so the caller can compare it while the reader goes
        // on adding.
        std::lock_guard<std::mutex> lock(m_mutex);
        return bytes;
    }

    std::vector<unsigned char> bytes;
    bool lost = false;
    int lostError = 0;

private:
    std::mutex m_mutex;
    std::condition_variable m_cv;
};

// A write may take part of the data or none while the terminal's buffer is full; the rest is then
// tried again after a millisecond. There is no limit on the tries, so something must drain the
// other end when the data exceed the buffer.
void WriteAll(int fd, const std::vector<unsigned char>& b)
{
    std::size_t done = 0;
    while (done < b.size()) {
        ssize_t n = ::write(fd, b.data() + done, b.size() - done);
        if (n > 0)
            done += static_cast<std::size_t>(n);
        else
            std::this_thread::sleep_for(1ms);
    }
}

TEST(Serial, DeliversEveryByteInOrderAndWrites)
{
    CPty pty;
    CCollector owner;
    CSerial link;
    // The owner is set before Start, so that it is in place when the reader has its first bytes.
    link.SetOwner(&owner);
    ASSERT_EQ(link.Open(pty.DevicePath()), 0);
    link.Start();
    EXPECT_TRUE(link.IsReading());
    std::vector<unsigned char> sent;
    // Since 7 and 256 have no common factor, the low byte of i * 7 runs through all 256 values
    // before it repeats. Control codes are thus covered, and a lost or swapped byte shows in the
    // comparison.
    for (int i = 0; i < 5000; ++i)
        sent.push_back(static_cast<unsigned char>(i * 7));
    WriteAll(pty.Master(), sent);
    ASSERT_TRUE(owner.WaitFor(sent.size()));
    EXPECT_EQ(owner.Bytes(), sent); // raw: NUL, 0x11/0x13, CR and LF as they are
    EXPECT_EQ(link.Write(0xFF), 0);
    EXPECT_EQ(link.Write(0x0D), 0);
    unsigned char got[2] = {};
    std::size_t n = 0;
    // The two bytes may arrive in separate reads, so they are gathered over at most 300 tries.
    for (int i = 0; i < 300 && n < 2; ++i) {
        ssize_t r = ::read(pty.Master(), got + n, 2 - n);
        if (r > 0)
            n += static_cast<std::size_t>(r);
        else
            std::this_thread::sleep_for(1ms);
    }
    ASSERT_EQ(n, 2u);
    EXPECT_EQ(got[0], 0xFF);
    EXPECT_EQ(got[1], 0x0D);
    EXPECT_TRUE(link.Close());
    EXPECT_FALSE(link.IsReading());
    EXPECT_FALSE(link.Close()); // a second Close
    // Nothing reaches the owner after Close.
    std::size_t before = owner.Bytes().size();
    WriteAll(pty.Master(), {1, 2, 3});
    std::this_thread::sleep_for(50ms);
    EXPECT_EQ(owner.Bytes().size(), before);
}

TEST(Serial, OpenFailures)
{
    CSerial missing;
    // Three causes of failure are covered: a path that does not exist, a port already held by
    // another link, and a device that opens but is no terminal. A link that failed to open can be
    // used for a later Open, as the second one shows.
    EXPECT_NE(missing.Open("/nonexistent/ttyS9"), 0);
    EXPECT_FALSE(missing.IsOpen());
    EXPECT_FALSE(missing.Close());

    CPty pty;
    CSerial first, second;
    ASSERT_EQ(first.Open(pty.DevicePath()), 0);
    EXPECT_NE(second.Open(pty.DevicePath()), 0); // unshared
    EXPECT_FALSE(second.IsOpen());
    EXPECT_TRUE(first.Close());
    EXPECT_EQ(second.Open(pty.DevicePath()), 0); // free again
    EXPECT_TRUE(second.Close());

    CSerial notATty;
    EXPECT_NE(notATty.Open("/dev/null"), 0);
}

TEST(Serial, APortWithoutPermissionIsAccessDenied)
{
    // A real port this user may not open, tried as a user without
    // privileges (the administrator opens every device).
    CPty pty;
    ASSERT_EQ(::chmod(pty.DevicePath().c_str(), 0), 0);
    const int denied = testenv::RunUnprivileged([&] {
        CSerial link;
        const int err = link.Open(pty.DevicePath());
        // The child answers with 0 for success: the error must be exactly EACCES and the link must
        // have stayed closed.
        return err == EACCES && !link.IsOpen() ? 0 : 1;
    });
    EXPECT_EQ(denied, 0);
}

TEST(Serial, CloseWithoutStartAndDestroyWhileReading)
{
    CPty pty;
    {
        CSerial link;
        ASSERT_EQ(link.Open(pty.DevicePath()), 0);
        EXPECT_TRUE(link.Close());
    }
    {
        // The owner is declared before the link and is therefore destroyed after it. The reader
        // has stopped by then and cannot call an owner that is gone.
        CCollector owner;
        CSerial link;
        link.SetOwner(&owner);
        ASSERT_EQ(link.Open(pty.DevicePath()), 0);
        link.Start();
    } // the destructor stops the reader and closes the port
    CSerial again;
    EXPECT_EQ(again.Open(pty.DevicePath()), 0);
}

TEST(Serial, VanishedPortEndsTheReaderWithoutSpinning)
{
    auto pty = std::make_unique<CPty>();
    CCollector owner;
    CSerial link;
    link.SetOwner(&owner);
    ASSERT_EQ(link.Open(pty->DevicePath()), 0);
    link.Start();
    WriteAll(pty->Master(), {9, 8});
    ASSERT_TRUE(owner.WaitFor(2));
    pty->HangUp();
    ASSERT_TRUE(owner.WaitLost());
    // The loss is reported by the reader itself, which may still be on its way out at that moment,
    // so its end is awaited for up to three seconds.
    for (int i = 0; i < 300 && link.IsReading(); ++i)
        std::this_thread::sleep_for(10ms);
    EXPECT_FALSE(link.IsReading());
    // The link still counts as open after the reader ended by itself, so the first Close returns
    // true and the second false.
    EXPECT_TRUE(link.Close());
    EXPECT_FALSE(link.Close());
}

TEST(Serial, IdleLinkTakesNoProcessorTime)
{
    CPty pty;
    CCollector owner;
    CSerial link;
    link.SetOwner(&owner);
    ASSERT_EQ(link.Open(pty.DevicePath()), 0);
    link.Start();
    rusage a{}, b{};
    getrusage(RUSAGE_SELF, &a);
    std::this_thread::sleep_for(300ms);
    getrusage(RUSAGE_SELF, &b);
    // User and system time of the whole process are added up in microseconds. The limit of 30000
    // is a tenth of the 300 ms slept.
    auto us = [](const rusage& r) {
        return (r.ru_utime.tv_sec + r.ru_stime.tv_sec) * 1000000L + r.ru_utime.tv_usec + r.ru_stime.tv_usec;
    };
    EXPECT_LT(us(b) - us(a), 30000); // a spinning reader would take the whole 300 ms
    EXPECT_TRUE(link.Close());
}

TEST(ReplyFlag, RaisedOnlyAfterTheEndByteIsQueued)
{
    CExtract e;
    // The reply is split over two deliveries. The flag must stay down after the first, which has
    // no 0xFD, and go up with the second; the queue then holds all 3 + 2 = 5 bytes, the end byte
    // included.
    const unsigned char a[] = {0xFE, 0x01, 0x00};
    e.OnReceive(a, 3);
    EXPECT_FALSE(e.m_replyComplete.load());
    const unsigned char b[] = {0x05, 0xFD};
    e.OnReceive(b, 2);
    EXPECT_TRUE(e.m_replyComplete.load());
    EXPECT_EQ(e.m_queue.GetCount(), 5u);
    // Bytes that arrive while no command runs wait in the queue, and the flag
    // stays up until the next command lowers it.
    e.OnReceive(a, 1);
    EXPECT_EQ(e.m_queue.GetCount(), 6u);
    EXPECT_TRUE(e.m_replyComplete.load());
}

TEST(ReplyFlag, ReaderAndDownloaderMeetOnlyThroughTheGuardedQueue)
{
    // The reader appends while the downloader reads and empties: every byte
    // is seen once, in order.
    CPty pty;
    CExtract e;
    CSerial link;
    link.SetOwner(&e);
    ASSERT_EQ(link.Open(pty.DevicePath()), 0);
    link.Start();
    std::thread writer([&] {
        std::vector<unsigned char> b(20000);
        // The remainder runs from 0 to 250, so 0xFD, which is 253, cannot occur before the last
        // byte, where it is put on purpose.
        for (std::size_t i = 0; i < b.size(); ++i)
            b[i] = static_cast<unsigned char>(i % 251);
        b.back() = 0xFD;
        WriteAll(pty.Master(), b);
    });
    std::vector<unsigned char> got;
    for (int i = 0; i < 3000 && got.size() < 20000; ++i) {
        // The head is read and removed in two calls. This works while another thread adds at the
        // tail, because this thread alone removes. TakeAll then appends the rest behind that byte,
        // which keeps the order.
        if (!e.m_queue.IsEmpty()) {
            got.push_back(e.m_queue.GetHead());
            e.m_queue.RemoveHead();
            e.m_queue.TakeAll(got);
        } else {
            std::this_thread::sleep_for(1ms);
        }
    }
    writer.join();
    ASSERT_EQ(got.size(), 20000u);
    // The last byte is left out, since it was replaced by the end byte and does not follow the
    // pattern.
    for (std::size_t i = 0; i + 1 < got.size(); ++i)
        ASSERT_EQ(got[i], i % 251);
    EXPECT_TRUE(e.m_replyComplete.load());
    EXPECT_TRUE(link.Close());
}

} // namespace
