// Windows only: wide paths, read-only files and held serial ports.
#include <gtest/gtest.h>

#include <windows.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "device/serial.h"
#include "device/transport.h"
#include "model/car.h"
#include "model/document_file.h"
#include "model/text.h"
#include "fileio/win32_util.h"
#include "support/test_env.h"

namespace {

TEST(WindowsFiles, CzechNameOpensAndSaves)
{
    const std::string dir = testenv::MakeTempSubdir("czech");
    // The hex escapes end where they should because z and k are not hex digits; a following letter
    // from a to f would be read as part of the escape.
    const std::string path = dir + "\\Kniha j\xC3\xADzd \xC5\xA0koda.jiz"; // "Kniha jízd Škoda.jiz"
    CCar car;
    car.m_plate = Utf8ToCp1250("\xC5\xA0KO 1234"); // "ŠKO 1234"
    ASSERT_TRUE(SaveDocument(path, car).Ok());
    // The name on disk is the UTF-16 form of the UTF-8 name.
    EXPECT_TRUE(std::filesystem::exists(std::filesystem::path(win32::Widen(path))));
    LoadResult r = LoadDocument(path);
    ASSERT_EQ(r.status, LoadResult::Status::Loaded) << r.message;
    // Both plates are Windows-1250 here, so the letter outside ASCII has to survive the way to the
    // file and back.
    EXPECT_EQ(r.car->m_plate, car.m_plate);
    // Saved again over itself, and nothing left beside it.
    ASSERT_TRUE(SaveDocument(path, *r.car).Ok());
    // The distance from the begin to the end iterator counts the folder's entries: 1 is the
    // document alone, without a temporary or lock file.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir), std::filesystem::directory_iterator()), 1);
    EXPECT_EQ(LoadDocument(path + ".missing").message, path + ".missing was not found.");
}

TEST(WindowsFiles, ReadOnlyFileIsNotReplaced)
{
    const std::string dir = testenv::MakeTempSubdir("readonly");
    const std::string path = dir + "\\doc";
    // Known content, so that the check below can tell an untouched file from a rewritten one.
    testenv::WriteFile(path, "old");
    const std::wstring wide = win32::Widen(path);
    ASSERT_TRUE(::SetFileAttributesW(wide.c_str(), FILE_ATTRIBUTE_READONLY));
    CCar car;
    // Only the save runs under the read-only attribute. It is lifted before the checks, because
    // Windows refuses to delete a read-only file and the folder could not be cleared afterwards.
    SaveResult s = SaveDocument(path, car);
    ::SetFileAttributesW(wide.c_str(), FILE_ATTRIBUTE_NORMAL);
    EXPECT_EQ(s.status, SaveResult::Status::FileError);
    EXPECT_EQ(s.message, "Access to " + path + " was denied.");
    EXPECT_EQ(testenv::ReadFile(path), "old");
    // A refused save must also take away whatever it wrote beside the document.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir), std::filesystem::directory_iterator()), 1);
}

TEST(WindowsFiles, FileOpenElsewhereIsASharingViolation)
{
    const std::string dir = testenv::MakeTempSubdir("shared");
    const std::string path = dir + "\\doc";
    testenv::WriteFile(path, "old");
    // Another program holds the file and lets nobody else in.
    HANDLE h = ::CreateFileW(win32::Widen(path).c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    // Share mode 0 is what makes the load fail. Without a valid handle nothing would hold the
    // file, so the test stops here.
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    // Has to run while h is open; the result is kept and checked once the handle is released.
    LoadResult r = LoadDocument(path);
    ::CloseHandle(h);
    EXPECT_EQ(r.status, LoadResult::Status::OpenFailed);
    EXPECT_EQ(r.message, "A sharing violation occurred while accessing " + path + ".");
}

// Each row goes through two steps, from the Windows code to an errno value and from that to the
// text. Codes with the same meaning, such as the two for a full disk, must end in the same
// message.
TEST(WindowsFiles, ErrorCodesBecomeTheFileErrorTexts)
{
    struct Case {
        DWORD error;
        const char* message;
    };
    const Case cases[] = {
        {ERROR_FILE_NOT_FOUND, "F was not found."},
        {ERROR_PATH_NOT_FOUND, "F was not found."},
        {ERROR_ACCESS_DENIED, "Access to F was denied."},
        {ERROR_SHARING_VIOLATION, "A sharing violation occurred while accessing F."},
        {ERROR_LOCK_VIOLATION, "A locking violation occurred while accessing F."},
        {ERROR_DISK_FULL, "Disk full while accessing F."},
        {ERROR_HANDLE_DISK_FULL, "Disk full while accessing F."},
        {ERROR_TOO_MANY_OPEN_FILES, "F could not be opened because there are too many open files."},
        {ERROR_INVALID_NAME, "F contains an invalid path."},
    };
    // The loop goes on after a failed row, so the code is printed to tell which one it was.
    for (const Case& c : cases)
        EXPECT_EQ(FileErrorMessageFromErrno(win32::ErrnoFromError(c.error), "F"), c.message) << c.error;
}

// A COM port with the simulated unit behind it, given by scripts/test-windows.
std::string TestPort()
{
    // getenv returns null for an unset variable, from which no std::string may be built. Unset and
    // empty both come out as "", on which the caller skips its test.
    const char* port = std::getenv("JIZDOPIS_TEST_PORT");
    return port ? port : "";
}

TEST(WindowsSerial, MissingPortIsNotFound)
{
    auto port = CreateWin32Transport();
    // Relies on the machine having no port of this number.
    EXPECT_EQ(port->Open("COM250"), ENOENT);
    EXPECT_FALSE(port->IsOpen());
}

TEST(WindowsSerial, HeldPortIsBusyAndCloseEndsTheReaderAtOnce)
{
    const std::string name = TestPort();
    if (name.empty())
        GTEST_SKIP() << "no port with the unit (JIZDOPIS_TEST_PORT)";
    CSerial first(CreateWin32Transport());
    ASSERT_EQ(first.Open(name), 0);
    ASSERT_EQ(first.Start(), 0);
    // Unshared: a second open, here or by another program, is refused.
    auto second = CreateWin32Transport();
    EXPECT_EQ(second->Open(name), EBUSY);
    // The refused transport must be left closed, as the same object opens the port further down.
    EXPECT_FALSE(second->IsOpen());
    // The refused second open must not disturb the reader that holds the port.
    EXPECT_TRUE(first.IsReading());
    const auto began = std::chrono::steady_clock::now();
    EXPECT_TRUE(first.Close());
    // A Close that waited for a long read to time out would go over this limit.
    EXPECT_LT(std::chrono::steady_clock::now() - began, std::chrono::milliseconds(500));
    EXPECT_FALSE(first.IsReading());
    // Free again once closed.
    EXPECT_EQ(second->Open(name), 0);
    EXPECT_EQ(second->Close(), 0);
}

} // namespace
