// Reading with a bound, replacing a file whole, making a new file nobody else
// made, and the document lock: the file layer on its own, without a document.
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "fileio/bounded_read.h"
#include "fileio/document_lock.h"
#include "fileio/file_error.h"
#include "fileio/safe_replace.h"
#include "support/test_env.h"

#ifndef _WIN32
#include <sys/stat.h>
#endif

namespace {

namespace fs = std::filesystem;

// The names in a folder, sorted.
std::vector<std::string> Names(const std::string& dir)
{
    // The iterator also returns names that start with a dot, so a hidden temporary left in the
    // folder would show up in this list.
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(dir))
        names.push_back(e.path().filename().string());
    // A directory is listed in no fixed order, so without the sort a comparison with an expected
    // vector could fail by chance.
    std::sort(names.begin(), names.end());
    return names;
}

} // namespace

TEST(BoundedRead, ReadsWhatFitsAndRefusesTheRest)
{
    const std::string dir = testenv::MakeTempSubdir("bounded");
    testenv::WriteFile(dir + "/ten", "0123456789");
    fs::create_directory(dir + "/folder");
    using S = SBoundedRead::Status;
    // The limit is inclusive: ten bytes pass with limit 10 and give TooBig with limit 9. The two
    // rows with a non-empty head use limit 100, so the size plays no part in their result.
    struct Case {
        const char* what;
        std::string path;
        std::size_t limit;
        std::string_view head;
        S status;
        std::string bytes; // what was read, when it counts
    } cases[] = {
        {"the whole file", dir + "/ten", 10, {}, S::Read, "0123456789"},
        {"with the head asked for", dir + "/ten", 100, "0123", S::Read, "0123456789"},
        {"a byte over the limit", dir + "/ten", 9, {}, S::TooBig, ""},
        {"another head", dir + "/ten", 100, "abc", S::HeadDiffers, ""},
        {"a folder", dir + "/folder", 100, {}, S::OpenFailed, ""},
        {"nothing there", dir + "/missing", 100, {}, S::OpenFailed, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const SBoundedRead r = ReadBoundedFile(c.path, c.limit, EReadAs::File, c.head);
        EXPECT_EQ(r.status, c.status) << r.message;
        if (c.status == S::Read) {
            EXPECT_EQ(r.bytes.View(), c.bytes);
        }
        if (c.status == S::OpenFailed) {
            EXPECT_FALSE(r.message.empty());
        }
    }
}

TEST(SafeReplace, AFailedWriteLeavesTheOldFileAndNoTemporary)
{
    const std::string dir = testenv::MakeTempSubdir("replace-fails");
    const std::string path = dir + "/kniha.jiz";
    testenv::WriteFile(path, "old content");
    // The sink has already taken three bytes when the exception comes, so this is a failure
    // midway. WriteFileAtomically has to turn it into a SaveResult and not let it out to the
    // caller.
    const SaveResult r = WriteFileAtomically(path, [&](IByteSink& sink) {
        sink.Write("new", 3);
        throw CFileException(ENOSPC, path);
    });
    EXPECT_FALSE(r.Ok());
    EXPECT_EQ(r.status, SaveResult::Status::FileError);
    EXPECT_FALSE(r.message.empty());
    EXPECT_EQ(testenv::ReadFile(path), "old content");
    EXPECT_EQ(Names(dir), std::vector<std::string>{"kniha.jiz"});
}

TEST(SafeReplace, ASavedFileHasTheNewContentAndKeepsItsMode)
{
    const std::string dir = testenv::MakeTempSubdir("replace-saves");
    const std::string path = dir + "/kniha.jiz";
    testenv::WriteFile(path, "old content");
#ifndef _WIN32
    // 0640 is neither the 0600 of a private temporary nor the 0644 that a usual umask gives, so
    // the check below passes only if the old mode is carried over.
    ASSERT_EQ(::chmod(path.c_str(), 0640), 0);
#endif
    const SaveResult r = WriteFileAtomically(path, [](IByteSink& sink) { sink.Write("new content", 11); });
    ASSERT_TRUE(r.Ok()) << r.message;
    EXPECT_EQ(testenv::ReadFile(path), "new content");
    EXPECT_EQ(Names(dir), std::vector<std::string>{"kniha.jiz"});
#ifndef _WIN32
    struct stat st {};
    ASSERT_EQ(::stat(path.c_str(), &st), 0);
    // The mask 07777 drops the file type bits, which st_mode holds beside the permissions.
    EXPECT_EQ(st.st_mode & 07777, 0640u);
#endif
}

TEST(CreateNewFile, MakesOneFileForTheOwnerOnlyAndRefusesATakenName)
{
    const std::string dir = testenv::MakeTempSubdir("new-file");
    const std::string path = dir + "/zachrana.jiz";
    // Zero means success and a failure comes back as an errno value, so the taken name can be told
    // from other errors.
    ASSERT_EQ(CreateNewFile(path), 0);
    EXPECT_EQ(CreateNewFile(path), EEXIST);
#ifndef _WIN32
    struct stat st {};
    ASSERT_EQ(::stat(path.c_str(), &st), 0);
    // 077 covers the bits of group and others: 0600 gives 0 here, while 0644 would give 044.
    EXPECT_EQ(st.st_mode & 077, 0u);
    // A symbolic link under the name is a taken name too, never followed.
    const std::string link = dir + "/odkaz.jiz";
    // The link's target does not exist, so a create that followed the link would succeed and leave
    // a new file at elsewhere.
    ASSERT_EQ(::symlink((dir + "/elsewhere").c_str(), link.c_str()), 0);
    EXPECT_EQ(CreateNewFile(link), EEXIST);
    EXPECT_FALSE(fs::exists(dir + "/elsewhere"));
#endif
}

TEST(DocumentLock, ASecondHolderWaitsUntilTheFirstReleases)
{
    const std::string dir = testenv::MakeTempSubdir("lock");
    const std::string doc = dir + "/kniha.jiz";
    testenv::WriteFile(doc, "x");
    CDocumentLock first;
    ASSERT_EQ(first.Acquire(doc), 0);
    EXPECT_TRUE(first.Held());

    int waited = 0;
    SLockWait now;
    // A zero limit makes the attempt fail without a real wait while first holds the lock. The
    // waiting callback is still expected once.
    now.limit = std::chrono::milliseconds(0);
    now.waiting = [&] { ++waited; };
    CDocumentLock second;
    EXPECT_EQ(second.Acquire(doc, now), ETIMEDOUT);
    EXPECT_FALSE(second.Held());
    EXPECT_EQ(waited, 1);
    EXPECT_FALSE(LockFailureMessage(ETIMEDOUT, doc, now).empty());

    // The limit keeps its default here. The cancelled callback ends the wait, and ECANCELED keeps
    // this apart from a timeout.
    SLockWait cancelled;
    cancelled.cancelled = [] { return true; };
    EXPECT_EQ(second.Acquire(doc, cancelled), ECANCELED);

    // The same zero limit succeeds now because the lock is free at the first try. It also shows
    // that the two failed attempts left second fit for use.
    first.Release();
    EXPECT_EQ(second.Acquire(doc, now), 0);
    second.Release();
    // Nothing of the lock is left beside the document.
    EXPECT_EQ(Names(dir), std::vector<std::string>{"kniha.jiz"});
}
