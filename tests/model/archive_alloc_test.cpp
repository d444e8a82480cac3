// Hostile document files: huge stated lengths and counts must not make the
// reader allocate more than a small multiple of the file's size.  This
// binary counts every allocation through its own operator new.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <new>
#include <string>
#include <sys/stat.h>
#ifndef _WIN32
#include <unistd.h>
#endif

#include "model/document_file.h"
#include "support/test_env.h"

namespace {
// Counting is on only while a document is being loaded, so the case tables and gtest's own
// messages stay out of the figures. g_live holds the bytes allocated since the reset and not yet
// freed, g_peak its highest value.
std::atomic<bool> g_counting{false};
std::atomic<std::size_t> g_live{0};
std::atomic<std::size_t> g_peak{0};
} // namespace

// Each block carries its size in front of it.
void* operator new(std::size_t n)
{
    // The 16 extra bytes hold the size and keep the caller's pointer aligned to 16 bytes if
    // malloc's block is. operator delete steps back by the same 16, so both numbers must change
    // together.
    void* p = std::malloc(n + 16);
    if (!p)
        throw std::bad_alloc();
    *static_cast<std::size_t*>(p) = n;
    if (g_counting) {
        // The atomic += returns the new total, so this thread compares the sum that its own
        // allocation produced.
        const std::size_t live = g_live += n;
        std::size_t peak = g_peak;
        // A failed exchange reloads peak, so the loop ends once this total is stored or another
        // thread has stored one at least as high.
        while (live > peak && !g_peak.compare_exchange_weak(peak, live)) {
        }
    }
    return static_cast<char*>(p) + 16;
}
void operator delete(void* p) noexcept
{
    if (!p)
        return;
    char* block = static_cast<char*>(p) - 16;
    const std::size_t n = *reinterpret_cast<std::size_t*>(block);
    // A block allocated before counting began may be freed during it. Its size was never added, so
    // the subtraction is capped at g_live, which is unsigned and would otherwise wrap to a huge
    // value.
    if (g_counting)
        g_live -= std::min<std::size_t>(n, g_live);
    std::free(block);
}
void operator delete(void* p, std::size_t) noexcept { operator delete(p); }
void* operator new[](std::size_t n) { return operator new(n); }
void operator delete[](void* p) noexcept { operator delete(p); }
void operator delete[](void* p, std::size_t) noexcept { operator delete(p); }

namespace {

std::string Bytes(std::initializer_list<int> bytes)
{
    std::string s;
    for (int b : bytes)
        s += static_cast<char>(b);
    return s;
}
std::string U32(std::uint32_t v)
{
    return Bytes({int(v & 0xFF), int((v >> 8) & 0xFF), int((v >> 16) & 0xFF), int(v >> 24)});
}
const std::string kCarClass = Bytes({0xFF, 0xFF, 0, 0, 4, 0}) + "CCar";
const std::string kJourneyClass = Bytes({0xFF, 0xFF, 0, 0, 8, 0}) + "CJourney";
const std::string kSettings = U32(946710000) + U32(946737000) + U32(0) + U32(0);

// The first journey takes 29 bytes, 14 of them the class record. Each later one takes 17: class
// tag 2, type 1, two empty texts 2, three numbers 12. For 1000 journeys that is 29 + 999 * 17 =
// 17012 bytes.
std::string ManyTinyJourneys(int n)
{
    std::string s = kJourneyClass + "J" + Bytes({0, 0}) + U32(0) + U32(0) + U32(0);
    for (int i = 1; i < n; ++i)
        s += Bytes({0x03, 0x80}) + "J" + Bytes({0, 0}) + U32(0) + U32(0) + U32(static_cast<std::uint32_t>(i));
    return s;
}

TEST(ArchiveAllocation, HostileFilesStayWithinASmallMultipleOfTheirSize)
{
    struct Case {
        const char* name;
        std::string bytes;
        LoadResult::Status status;
    };
    // The limit grows with the file: the first case has 10 + 16 + 1 + 4 = 31 bytes and may use 16
    // * 31 + 4096 = 4592, far too little to reserve room for the stated count.
    const Case cases[] = {
        {"count 2^31-1, nothing follows", kCarClass + kSettings + Bytes({0}) + U32(0x7FFFFFFF),
         LoadResult::Status::ReadFailed},
        {"count 2^31-1, 1000 journeys follow", kCarClass + kSettings + Bytes({0}) + U32(0x7FFFFFFF) + ManyTinyJourneys(1000),
         LoadResult::Status::ReadFailed},
        {"1000 journeys as counted", kCarClass + kSettings + Bytes({0}) + U32(1000) + ManyTinyJourneys(1000),
         LoadResult::Status::Loaded},
        {"plate of 4 GiB", kCarClass + kSettings + Bytes({0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}) + "abc",
         LoadResult::Status::ReadFailed},
        {"16-bit plate of 4 GiB characters", kCarClass + kSettings + Bytes({0xFF, 0xFE, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}),
         LoadResult::Status::ReadFailed},
        {"plate of 65533", kCarClass + kSettings + Bytes({0xFF, 0xFD, 0xFF}) + "abc", LoadResult::Status::ReadFailed},
        {"class name of 65535", Bytes({0xFF, 0xFF, 0, 0, 0xFF, 0xFF}) + "CCar", LoadResult::Status::ReadFailed},
    };
    (void)LoadDocumentFromBytes(cases[2].bytes); // the time zone is read once, before counting
    for (const Case& c : cases) {
        g_live = 0;
        g_peak = 0;
        g_counting = true;
        LoadResult r = LoadDocumentFromBytes(c.bytes);
        const std::size_t peak = g_peak;
        g_counting = false;
        EXPECT_EQ(r.status, c.status) << c.name;
        // A journey of 17 bytes in the file becomes some 130 bytes in memory.
        EXPECT_LE(peak, 16 * c.bytes.size() + 4096) << c.name << ": " << peak << " bytes for a file of "
                                                    << c.bytes.size();
    }
}

TEST(ArchiveAllocation, SpecialAndHugeFilesAreRefusedWithoutReadingThem)
{
    const std::string dir = testenv::MakeTempSubdir("alloc-special");
#ifndef _WIN32
    ASSERT_EQ(::mkfifo((dir + "/fifo").c_str(), 0600), 0);
#endif
    // Only the head is written; resize_file then stretches the file, and the added part reads as
    // zeros.
    const auto sparse = [&](const std::string& name, const std::string& head, std::uint64_t size) {
        const std::string path = dir + "/" + name;
        testenv::WriteFile(path, head);
        std::error_code ec;
        std::filesystem::resize_file(path, size, ec);
        // ASSERT_FALSE would not compile here, since it returns without a value and the lambda
        // returns the path.
        EXPECT_FALSE(ec) << ec.message();
        return path;
    };
    struct Case {
        std::string path;
        LoadResult::Status status;
    };
    // In the last case the zeros after the head would read as an empty plate and a count of 0,
    // which is a valid car. Only the size, one byte over the maximum, can refuse it.
    const Case cases[] = {
        {dir, LoadResult::Status::OpenFailed},
#ifndef _WIN32
        {dir + "/fifo", LoadResult::Status::OpenFailed}, // no writer: would wait for ever
        {"/dev/zero", LoadResult::Status::OpenFailed},   // would never end
        {"/dev/urandom", LoadResult::Status::OpenFailed},
#endif
        {sparse("zeros", "", 1900ull << 20), LoadResult::Status::ReadFailed},
        {sparse("head", kCarClass + kSettings, kMaxDocumentSize + 1), LoadResult::Status::ReadFailed},
    };
    for (const Case& c : cases) {
        g_live = 0;
        g_peak = 0;
        g_counting = true;
        LoadResult r = LoadDocument(c.path);
        const std::size_t peak = g_peak;
        g_counting = false;
        EXPECT_EQ(r.status, c.status) << c.path;
        // The limit is flat, whatever the file's size, because none of the content may be loaded
        // before the refusal.
        EXPECT_LE(peak, 4096u) << c.path << ": " << peak << " bytes";
    }
}

} // namespace
