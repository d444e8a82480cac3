// Files that are not what a document is: special files to open, odd things
// in the place of a save, folders that refuse a new file.  Nothing of them is
// ever destroyed and nothing waits for ever.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <functional>
#include <string>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include "fileio/inplace_copy.h"
#include "fileio/paths.h"
#include "model/car.h"
#include "model/document_block.h"
#include "model/document_file.h"
#include "support/test_env.h"

namespace fs = std::filesystem;

namespace {

// Made when asked, once the tests' time zone is set.
std::string EmptyCarBytes()
{
    // Tests compare these bytes with files saved from another default CCar, so an empty car has to
    // serialise to the same bytes each time.
    CCar car;
    return DocumentBytes(car);
}

std::size_t EntriesIn(const std::string& dir)
{
    // A default-constructed iterator is the end. Hidden names are counted, subfolders count as one
    // entry and are not entered.
    return static_cast<std::size_t>(std::distance(fs::directory_iterator(dir), fs::directory_iterator()));
}

// A device node like /dev/null (1,3) in a temporary folder; false where the
// system lets no node be made.
bool MakeNullDevice(const std::string& path) { return ::mknod(path.c_str(), S_IFCHR | 0666, makedev(1, 3)) == 0; }

// Gives a text that can be compared before and after a save, holding the type and, for a link, its
// target, or for a regular file, its content. The special types tested here return before the read
// at the end, because reading a FIFO could block and a device such as /dev/zero has no end.
std::string Describe(const std::string& path)
{
    struct stat st;
    // lstat looks at the link itself. With stat a link to a FIFO would be described as a FIFO, a
    // looping link as missing, and a link replaced by a file could go unnoticed.
    if (::lstat(path.c_str(), &st) != 0)
        return "missing";
    if (S_ISLNK(st.st_mode))
        return "link to " + fs::read_symlink(path).string();
    if (S_ISFIFO(st.st_mode))
        return "fifo";
    if (S_ISCHR(st.st_mode))
        return "char device";
    if (S_ISDIR(st.st_mode))
        return "folder";
    if (S_ISSOCK(st.st_mode))
        return "socket";
    return "file " + testenv::ReadFile(path);
}

TEST(OddFiles, OpeningAnythingButARegularFileIsRefusedAtOnce)
{
    const std::string dir = testenv::MakeTempSubdir("odd-open");
    // This FIFO has no writer, so a plain blocking open for reading would hang the test. That
    // LoadDocument returns is part of what is checked.
    ASSERT_EQ(::mkfifo((dir + "/fifo").c_str(), 0600), 0);
    const std::string kind = " nelze otevřít: není to soubor dokumentu, ale ";
    struct Case {
        std::string path;
        std::string message;
    };
    std::vector<Case> cases = {
        {dir, "Soubor " + dir + kind + "složka."},
        {dir + "/fifo", "Soubor " + dir + "/fifo" + kind + "pojmenovaná roura (FIFO)."},
        {"/dev/zero", "Soubor /dev/zero" + kind + "znakové zařízení."},
    };
    // Making a device node needs rights that an ordinary user lacks, so this case joins the table
    // only where mknod works.
    if (MakeNullDevice(dir + "/null"))
        cases.push_back({dir + "/null", "Soubor " + dir + "/null" + kind + "znakové zařízení."});
    for (const Case& c : cases) {
        const LoadResult r = LoadDocument(c.path);
        EXPECT_EQ(r.status, LoadResult::Status::OpenFailed) << c.path;
        EXPECT_EQ(r.message, c.message);
        EXPECT_EQ(r.car, nullptr);
    }
}

TEST(OddFiles, HugeFilesAreJudgedByTheirHeadAndSize)
{
    const std::string dir = testenv::MakeTempSubdir("odd-huge");
    // Writes the head, then lets truncate extend the file to the wanted size. The added part reads
    // as zeros and takes little or no disk space where the file system supports holes.
    const auto sparse = [&](const std::string& name, const std::string& head, std::uint64_t size) {
        const std::string path = dir + "/" + name;
        testenv::WriteFile(path, head);
        EXPECT_EQ(::truncate(path.c_str(), static_cast<off_t>(size)), 0);
        return path;
    };
    const std::uint64_t over = kMaxDocumentSize + 1;
    struct Case {
        std::string path;
        std::string message;
    };
    // Built before the table because the expected message contains its path.
    const std::string big = sparse("head", EmptyCarBytes(), over);
    // The first two files are past the limit too, yet they get the format message: the head is
    // judged before the size. Only the file that begins as a real document is told that it is too
    // big.
    const Case cases[] = {
        {sparse("zeros", "", 1900ull << 20), "Unexpected file format."},
        {sparse("text", "plain text, not a logbook", over), "Unexpected file format."},
        {big, "Soubor " + big + " je na dokument příliš velký (větší než 256 MB)."},
    };
    for (const Case& c : cases) {
        const LoadResult r = LoadDocument(c.path);
        EXPECT_EQ(r.status, LoadResult::Status::ReadFailed) << c.path;
        EXPECT_EQ(r.message, c.message);
    }
    // A document just under the limit with junk after its end still opens.
    const std::string fits = sparse("fits", EmptyCarBytes(), 1 << 20);
    EXPECT_EQ(LoadDocument(fits).status, LoadResult::Status::Loaded);
}

TEST(OddFiles, ReadRegularFileKeepsToItsLimit)
{
    const std::string dir = testenv::MakeTempSubdir("odd-read");
    testenv::WriteFile(dir + "/small", "12345");
    ASSERT_EQ(::mkfifo((dir + "/fifo").c_str(), 0600), 0);
    std::string out, message;
    // The limit is inclusive: five bytes are read with limit 5, and the next call refuses the same
    // file with limit 4.
    EXPECT_TRUE(ReadRegularFile(dir + "/small", 5, out, message)) << message;
    EXPECT_EQ(out, "12345");
    EXPECT_FALSE(ReadRegularFile(dir + "/small", 4, out, message));
    EXPECT_EQ(message, "Soubor " + dir + "/small je příliš velký (víc než 4 B).");
    EXPECT_FALSE(ReadRegularFile(dir + "/fifo", 100, out, message));
    EXPECT_EQ(message, "Soubor " + dir + "/fifo nelze přečíst: není to obyčejný soubor, ale pojmenovaná roura (FIFO).");
    // The device would deliver bytes without end, so it has to be refused by its type or stopped
    // by the limit.
    EXPECT_FALSE(ReadRegularFile("/dev/zero", 100, out, message));
}

TEST(OddFiles, SaveReplacesOnlyARegularFile)
{
    const std::string dir = testenv::MakeTempSubdir("odd-save");
    ASSERT_EQ(::mkfifo((dir + "/fifo").c_str(), 0600), 0);
    fs::create_directory(dir + "/folder");
    testenv::WriteFile(dir + "/readonly", "keep me");
    // Replacing a file by a rename needs write permission on the folder, not on the file. The mode
    // 0444 therefore has to be looked at separately, or the save would quietly replace this file.
    ASSERT_EQ(::chmod((dir + "/readonly").c_str(), 0444), 0);
    fs::create_symlink("loop-b", dir + "/loop-a");
    fs::create_symlink("loop-a", dir + "/loop-b");
    // The save has to judge what the link leads to. The message still names the link, since %1 is
    // filled with the path that was asked for.
    fs::create_symlink("fifo", dir + "/to-fifo");
    {
        const int s = ::socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un addr{};
        addr.sun_family = AF_UNIX;
        const std::string sock = dir + "/socket";
        // sun_path is a small fixed array, so a long temporary folder may not fit and the socket
        // case is then left out. The copy takes one byte more than size() for the closing zero.
        if (sock.size() < sizeof addr.sun_path) {
            std::memcpy(addr.sun_path, sock.c_str(), sock.size() + 1);
            (void)::bind(s, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
        }
        ::close(s);
    }
    struct Case {
        std::string name;
        std::string message; // %1 for the path
    };
    std::vector<Case> cases = {
        {"fifo",
         "Do %1 nelze dokument uložit: není to obyčejný soubor, ale pojmenovaná roura (FIFO). Zůstává, jak byl."},
        {"to-fifo",
         "Do %1 nelze dokument uložit: není to obyčejný soubor, ale pojmenovaná roura (FIFO). Zůstává, jak byl."},
        {"folder", "Do %1 nelze dokument uložit: není to obyčejný soubor, ale složka. Zůstává, jak byl."},
        {"readonly", "Access to %1 was denied."},
        {"loop-a", "Do %1 nelze dokument uložit: symbolické odkazy vedou v kruhu."},
    };
    // bind creates the name in the folder and closing the descriptor does not remove it. If the
    // path was too long or bind failed, there is nothing here to test.
    if (fs::exists(dir + "/socket"))
        cases.push_back(
            {"socket", "Do %1 nelze dokument uložit: není to obyčejný soubor, ale soket. Zůstává, jak byl."});
    if (MakeNullDevice(dir + "/null"))
        cases.push_back(
            {"null", "Do %1 nelze dokument uložit: není to obyčejný soubor, ale znakové zařízení. Zůstává, jak byl."});

    // The descriptions are taken before the first save, so harm done by one case to another case's
    // file shows up as well.
    std::vector<std::string> before;
    for (const Case& c : cases)
        before.push_back(Describe(dir + "/" + c.name));
    // Counted after the last node is made. A count taken before MakeNullDevice would make the
    // final comparison fail by one.
    const std::size_t entries = EntriesIn(dir);
    CCar car;
    for (std::size_t i = 0; i < cases.size(); ++i) {
        const std::string path = dir + "/" + cases[i].name;
        const SaveResult r = SaveDocument(path, car);
        std::string message = cases[i].message;
        // Each message in the table must contain %1: find would otherwise return npos and replace
        // would throw. Only the first occurrence is filled in.
        message.replace(message.find("%1"), 2, path);
        EXPECT_EQ(r.status, SaveResult::Status::FileError) << path;
        EXPECT_EQ(r.message, message);
        // For the links this compares the link's own target text. The FIFO behind to-fifo is
        // covered by the fifo case.
        EXPECT_EQ(Describe(path), before[i]) << "never destroyed";
    }
    EXPECT_EQ(EntriesIn(dir), entries) << "no temporary file left";
}

TEST(OddFiles, SaveThroughADanglingLinkMakesItsTargetAndKeepsTheLink)
{
    const std::string dir = testenv::MakeTempSubdir("odd-dangling");
    fs::create_directory(dir + "/sub");
    fs::create_symlink("sub/second", dir + "/first");      // relative to the link's folder
    fs::create_symlink("../sub/doc", dir + "/sub/second"); // a chain, dangling at its end
    CCar car;
    const SaveResult r = SaveDocument(dir + "/first", car);
    ASSERT_TRUE(r.Ok()) << r.message;
    // A rename onto the given path would have turned the link into a regular file. The save has to
    // follow the chain to its end and write there.
    EXPECT_EQ(Describe(dir + "/first"), "link to sub/second");
    EXPECT_EQ(Describe(dir + "/sub/second"), "link to ../sub/doc");
    EXPECT_EQ(testenv::ReadFile(dir + "/sub/doc"), EmptyCarBytes());
    // Saved again through the link: the same target is replaced.
    car.m_plate = "2AB";
    ASSERT_TRUE(SaveDocument(dir + "/first", car).Ok());
    // The new plate makes these bytes differ from the first save, so a second save that went
    // elsewhere would be noticed.
    EXPECT_EQ(testenv::ReadFile(dir + "/sub/doc"), DocumentBytes(car));
    // The two entries are the link second and the file doc, so no temporary stayed in the target's
    // folder.
    EXPECT_EQ(EntriesIn(dir + "/sub"), 2u);
}

TEST(OddFiles, SaveKeepsOwnerGroupAndMode)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "only the administrator gives files to others";
    const std::string dir = testenv::MakeTempSubdir("odd-owner");
    const std::string path = dir + "/doc";
    testenv::WriteFile(path, "old");
    // A file newly made by root belongs to root, so the owner and group checked below match only
    // if the save passes them on to the new file.
    ASSERT_EQ(::chown(path.c_str(), 65534, 65534), 0);
    ASSERT_EQ(::chmod(path.c_str(), 0640), 0);
    CCar car;
    ASSERT_TRUE(SaveDocument(path, car).Ok());
    struct stat st;
    ASSERT_EQ(::stat(path.c_str(), &st), 0);
    EXPECT_EQ(st.st_uid, 65534u);
    EXPECT_EQ(st.st_gid, 65534u);
    EXPECT_EQ(st.st_mode & 07777, 0640u);
    EXPECT_EQ(testenv::ReadFile(path), EmptyCarBytes());
}

TEST(OddFiles, WritableFileInAFolderThatTakesNoNewFile)
{
    const std::string dir = testenv::MakeTempSubdir("odd-inplace");
    const std::string folder = dir + "/folder", spare = dir + "/spare", none = dir + "/none";
    const std::string path = folder + "/doc";
    for (const std::string& d : {folder, spare, none})
        fs::create_directory(d);
    // The old text is meant to be longer than the new document, so an in-place write that did not
    // cut the file to length would leave some of the x characters behind it.
    testenv::WriteFile(path, "the old content, longer than the new one: " + std::string(100, 'x'));
    const std::string old = testenv::ReadFile(path);
    // Everything belongs to nobody, who may pass through the test folder.
    ASSERT_TRUE(testenv::HandToNobody(dir, {folder, spare, none, path}));
    // Without write permission the folder takes no new name, while doc inside it can still be
    // written. Root is not held by these bits, hence the saves below run as the folder's owner.
    // The chmod comes after doc is made.
    ASSERT_EQ(::chmod(folder.c_str(), 0555), 0);
    ASSERT_EQ(::chmod(none.c_str(), 0555), 0);

    // No safe place for a copy of the old content: refused, nothing changes.
    const int refused = testenv::RunAsOwnerOf(folder, [&] {
        ::setenv("TMPDIR", none.c_str(), 1);
        ::setenv("XDG_STATE_HOME", none.c_str(), 1);
        // The outcome travels back as an exit status because the save runs in a child, where a
        // failed expectation would not reach this process: 0 is the expected refusal, 1 a save
        // that went through, 2 another message.
        CCar car;
        const SaveResult r = SaveDocument(path, car);
        if (r.Ok())
            return 1;
        if (r.message != "Soubor " + path +
                             " nelze uložit: jeho složka nedovoluje vytvořit nový soubor a kopii dosavadního "
                             "obsahu se nepodařilo bezpečně odložit. Soubor zůstává, jak byl.")
            return 2;
        return 0;
    });
    EXPECT_EQ(refused, 0);
    EXPECT_EQ(testenv::ReadFile(path), old);

    // With a copy safe in the temporary folder the file is written in place,
    // and the copy is removed afterwards.
    const int saved = testenv::RunAsOwnerOf(folder, [&] {
        ::setenv("TMPDIR", spare.c_str(), 1);
        // The environment set in the earlier child ended with it, so TMPDIR is set anew here, this
        // time to a folder that can be written.
        CCar car;
        return SaveDocument(path, car).Ok() ? 0 : 1;
    });
    EXPECT_EQ(saved, 0);
    EXPECT_EQ(testenv::ReadFile(path), EmptyCarBytes());
    // Only doc is left here, and the empty spare folder shows that the copy was removed after the
    // write.
    EXPECT_EQ(EntriesIn(folder), 1u);
    EXPECT_EQ(EntriesIn(spare), 0u);

    // A write that fails midway puts the old content back.
    const int failed = testenv::RunAsOwnerOf(folder, [&] {
        ::setenv("TMPDIR", spare.c_str(), 1);
        // The callback throws after it has handed over seven bytes. Since the folder takes no new
        // file, the old content can return only from the copy put aside in spare.
        const SaveResult r = WriteFileAtomically(path, [&](IArchiveSink& sink) {
            sink.Write("partial", 7);
            throw CFileException(ENOSPC, path);
        });
        return r.status == SaveResult::Status::FileError && r.message == "Disk full while accessing " + path + "." ? 0
                                                                                                                   : 1;
    });
    EXPECT_EQ(failed, 0);
    // The old content at this point is what the second step saved, hence the empty car and not the
    // long text.
    EXPECT_EQ(testenv::ReadFile(path), EmptyCarBytes());
    EXPECT_EQ(EntriesIn(spare), 0u);

    ::chmod(folder.c_str(), 0755);
    ::chmod(none.c_str(), 0755);
    ::chmod(testenv::TempDir().c_str(), 0700);
}

// A car whose file is some kilobytes long.
CCar CarWithJourneys(const std::string& plate, int journeys)
{
    // The number of journeys sets the size of the file. Each destination has at least 17
    // characters, so 200 journeys bring 3400 or more, which is past the 2000 byte limit used
    // below, while 3 journeys stay small.
    CCar car;
    car.m_plate = plate;
    for (int i = 0; i < journeys; ++i) {
        auto j = std::make_unique<CJourney>(1000 + i);
        j->m_destination = "Cíl cesty číslo " + std::to_string(i);
        car.InsertSorted(std::move(j));
    }
    return car;
}

// Saves car to path in a child as the folder's owner, which the system
// kills (SIGXFSZ) once a file it writes grows past limit bytes: a save cut
// short midway, as by a crash or a kill.  The copy the save named before
// writing comes back in told.  The child's status: 99 when it was killed.
int SaveCutShort(const std::string& folder, const std::string& path, const CCar& car, std::size_t limit,
                 const std::string& told)
{
    // Runs in a child so that the size limit and the kill do not touch the test process. The
    // caller tells the outcomes apart by number: 0 saved, 1 refused, 80 and 81 trouble in the
    // set-up, 99 killed.
    return testenv::RunAsOwnerOf(folder, [&] {
        // Soft and hard limit are the same. The limit holds for each file the child writes, so the
        // copy of the old content and told must fit below it too, or the child would die before it
        // starts on the document.
        const struct rlimit size {
            limit, limit
        };
        if (::setrlimit(RLIMIT_FSIZE, &size) != 0)
            return 80;
        // SaveDocument calls this with the copy's name before it writes over the document. The
        // name goes out through plain write calls, since text in a stream's buffer would be lost
        // when the child is killed.
        const SaveResult r = SaveDocument(path, car, [&](const std::string& copy) {
            const int fd = ::open(told.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            // A short write counts as a failure too. _exit leaves the child at once, without
            // running exit handlers or flushing buffers inherited from the test process.
            if (fd < 0 || ::write(fd, copy.data(), copy.size()) != static_cast<ssize_t>(copy.size()))
                ::_exit(81);
            ::close(fd);
        });
        return r.Ok() ? 0 : 1;
    });
}

TEST(OddFiles, InPlaceSaveCutShortLeavesACopyTheNextOpenFinds)
{
    const std::string dir = testenv::MakeTempSubdir("odd-inplace-cut");
    const std::string folder = dir + "/folder", elsewhere = dir + "/elsewhere", state = dir + "/state";
    const std::string path = folder + "/auto.jzd", link = dir + "/odkaz.jzd", other = elsewhere + "/auto.jzd";
    const std::string told = state + "/told";
    for (const std::string& d : {folder, elsewhere, state})
        fs::create_directory(d);
    // Three journeys keep this content well below the limits used later, so its copy can be
    // written whole.
    const std::string old = DocumentBytes(CarWithJourneys("OLD 1", 3));
    testenv::WriteFile(path, old);
    // This file does not load either, so the only reason to offer it no copy is that the copy
    // belongs to another path.
    testenv::WriteFile(other, old.substr(0, 50)); // a document of the same name, cut off
    fs::create_symlink(path, link);
    ASSERT_TRUE(testenv::HandToNobody(dir, {folder, elsewhere, state, path, other}));
    ASSERT_EQ(::chmod(folder.c_str(), 0555), 0);
    // Both the saving child and the loads in this process find the copy's place through this
    // variable, so it is set before the place is asked for and stays set until the end.
    testenv::SetEnv("XDG_STATE_HOME", state);
    const std::string copy = InPlaceCopyPlaces(path)[0];
    EXPECT_EQ(FolderOf(copy), state + "/Jizdopis/puvodni");
    // Nine characters are auto.jzd and the dot after it. The rest of the name is left open by this
    // test.
    EXPECT_EQ(NameOf(copy).substr(0, 9), "auto.jzd.");

    // Killed midway: new bytes over the old ones, the old content in the
    // copy named before the writing began.
    EXPECT_EQ(SaveCutShort(folder, path, CarWithJourneys("NEW 2", 200), 2000, told), 99);
    // The file told was written by the child before it was killed, so the save had named the copy
    // in time. The name must be the one this process worked out by itself.
    EXPECT_EQ(testenv::ReadFile(told), copy);
    EXPECT_EQ(testenv::ReadFile(copy), old);
    // Shows that the kill came after the writing had begun. Had the document still been the old
    // one, the loads below would prove nothing.
    EXPECT_NE(testenv::ReadFile(path), old);
    // The link leads to the same document, so opening it by that name has to find the same copy.
    for (const std::string& name : {path, link}) {
        const LoadResult r = LoadDocument(name);
        EXPECT_EQ(r.status, LoadResult::Status::ReadFailed) << name;
        EXPECT_EQ(r.message, "Unexpected file format.") << name;
        EXPECT_EQ(r.savedCopy, copy) << name;
    }
    // The copy belongs to that document only: not to another of its name.
    const LoadResult another = LoadDocument(other);
    EXPECT_EQ(another.message, "Unexpected file format.");
    EXPECT_EQ(another.savedCopy, "");

    // The save of the restored content is cut short too: the copy still
    // holds the old content, not what the first cut save left in the file.
    std::unique_ptr<CCar> restored = LoadDocument(copy).car;
    // The copy loads like any other document although its name goes on after the extension. The
    // pointer is used below, so the test stops here if nothing was loaded.
    ASSERT_TRUE(restored);
    // Adds 200 journeys to the 3 restored ones, which gives the 203 counted at the end and makes
    // the document large enough to be cut short again.
    for (int i = 0; i < 200; ++i)
        restored->InsertSorted(std::make_unique<CJourney>(5000 + i));
    // The limit of 2500 has to stay below the size of the 203 journeys. Otherwise the child would
    // finish and return 0, not 99.
    EXPECT_EQ(SaveCutShort(folder, path, *restored, 2500, told), 99);
    EXPECT_EQ(testenv::ReadFile(copy), old);
    EXPECT_EQ(LoadDocument(path).savedCopy, copy);

    // Written whole: the copy is gone and the document reads.
    EXPECT_EQ(SaveCutShort(folder, path, *restored, 1 << 20, told), 0);
    // With 1 << 20, that is 1048576 bytes, the limit no longer interferes. The copy may go only
    // once the document is whole, as until then it holds the one good version.
    EXPECT_FALSE(fs::exists(copy));
    const LoadResult saved = LoadDocument(path);
    ASSERT_EQ(saved.status, LoadResult::Status::Loaded);
    // The plate comes from the restored copy. NEW 2 here would mean that bytes of the first cut
    // save had survived.
    EXPECT_EQ(saved.car->m_plate, "OLD 1");
    EXPECT_EQ(saved.car->m_journeys.GetCount(), 203);
    EXPECT_EQ(EntriesIn(folder), 1u);

    // The environment belongs to the whole process, so the variable is removed before other tests
    // look for their places.
    testenv::UnsetEnv("XDG_STATE_HOME");
    ::chmod(folder.c_str(), 0755);
    ::chmod(testenv::TempDir().c_str(), 0700);
}

TEST(OddFiles, ToolOutputGoesIntoDevicesAndFifosDirectly)
{
    const std::string dir = testenv::MakeTempSubdir("odd-output");
    // The inner lambda holds its own copy of the string. The parameter is often a temporary that
    // is gone by the time the sink is written.
    const auto text = [](const std::string& s) { return [s](IArchiveSink& sink) { sink.Write(s.data(), s.size()); }; };

    // A FIFO with a reader gets the bytes and stays a FIFO.
    const std::string fifo = dir + "/fifo";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    std::string received;
    // Opening a FIFO for writing needs somebody at the other end, so the reader runs in its own
    // thread. Its read ends when the writer closes the FIFO.
    std::thread reader([&] { received = testenv::ReadFile(fifo); });
    const SaveResult r = WriteOutputFile(fifo, text("journeys\n"));
    // The join has to come before received is looked at, since the other thread writes it. It also
    // makes sure that the reader has closed its end before the attempt without a reader.
    reader.join();
    EXPECT_TRUE(r.Ok()) << r.message;
    EXPECT_EQ(received, "journeys\n");
    EXPECT_EQ(Describe(fifo), "fifo");

    // Without a reader it gives up after a while.
    const SaveResult alone = WriteOutputFile(fifo, text("x"));
    // An ordinary blocking open for writing would wait here until a reader came, so the write has
    // to give up by itself and report an error.
    EXPECT_EQ(alone.status, SaveResult::Status::FileError);
    EXPECT_EQ(alone.message, "Z roury " + fifo + " nikdo nečte.");
    EXPECT_EQ(Describe(fifo), "fifo");

    if (MakeNullDevice(dir + "/null")) {
        // The bytes vanish in the device, so success and the unchanged type are what can be
        // checked. A replacement by rename would leave a regular file in its place.
        EXPECT_TRUE(WriteOutputFile(dir + "/null", text("gone")).Ok());
        EXPECT_EQ(Describe(dir + "/null"), "char device");
    }
    // Writes to /dev/full fail with ENOSPC on Linux, which gives a full disk without filling one.
    // The error has to come back even if the single byte is first held in a buffer.
    if (fs::exists("/dev/full")) {
        const SaveResult full = WriteOutputFile("/dev/full", text("x"));
        EXPECT_EQ(full.status, SaveResult::Status::FileError);
        EXPECT_EQ(full.message, "Disk full while accessing /dev/full.");
        EXPECT_EQ(Describe("/dev/full"), "char device");
    }
    // A regular file is still replaced whole.
    EXPECT_TRUE(WriteOutputFile(dir + "/plain", text("new")).Ok());
    EXPECT_EQ(testenv::ReadFile(dir + "/plain"), "new");
}

TEST(OddFiles, StampsTellAChangedFile)
{
    const std::string dir = testenv::MakeTempSubdir("odd-stamp");
    const std::string path = dir + "/doc";
    // A missing file is no error: it gives a stamp with exists false, so a file that appears later
    // can be told from it.
    EXPECT_FALSE(StampOfFile(path).exists);
    CCar car;
    ASSERT_TRUE(SaveDocument(path, car).Ok());
    const FileStamp first = StampOfFile(path);
    EXPECT_TRUE(first.exists);
    // Two stamps with no write between them must be equal, or an untouched file would look
    // changed.
    EXPECT_EQ(StampOfFile(path), first);
    car.m_plate = "OTHER";
    ASSERT_TRUE(SaveDocument(path, car).Ok());
    // The second save follows the first at once, so a time in whole seconds might not be enough to
    // tell the two apart.
    EXPECT_NE(StampOfFile(path), first);

    fs::create_symlink("doc", dir + "/link");
    EXPECT_TRUE(SameFile(dir + "/link", path));
    // Equal names are not enough: where no file exists there is nothing that could be the same.
    EXPECT_FALSE(SameFile(dir + "/missing", dir + "/missing"));
    testenv::WriteFile(dir + "/other", "x");
    EXPECT_FALSE(SameFile(dir + "/other", path));
}

} // namespace

namespace {

TEST(OddFiles, TemporaryFilesACrashLeftAreRemovedADayLater)
{
    const std::string dir = testenv::MakeTempSubdir("odd-stale");
    const std::string path = dir + "/doc";
    struct Case {
        std::string name;
        bool old;
        bool stays;
    };
    // A temporary of doc is a dot, the name, a dot, eight hexadecimal digits and .tmp. The last
    // four names each miss in one point, a further ending, a g among the digits, another
    // document's name or no leading dot, and must stay however old they are.
    const Case cases[] = {
        {".doc.0123abcd.tmp", true, false}, // ours, from a crash two days ago
        {".doc.89ABCDEF.tmp", false, true}, // ours, but perhaps a save going on now
        {".doc.0123abcd.tmp.keep", true, true}, {".doc.0123abcg.tmp", true, true},
        {".other.0123abcd.tmp", true, true},    {"doc.0123abcd.tmp", true, true},
    };
    for (const Case& c : cases) {
        testenv::WriteFile(dir + "/" + c.name, "left behind");
        if (c.old) {
            // The time is 2 * 86400 = 172800 seconds back, well past one day. It is set after the
            // file is written, because writing would set the modification time to now again.
            const struct timespec times[2] = {{::time(nullptr) - 2 * 86400, 0}, {::time(nullptr) - 2 * 86400, 0}};
            ASSERT_EQ(::utimensat(AT_FDCWD, (dir + "/" + c.name).c_str(), times, 0), 0);
        }
    }
    CCar car;
    // The clearing away is a side effect of saving doc in this folder. No separate call is made
    // for it.
    ASSERT_TRUE(SaveDocument(path, car).Ok());
    for (const Case& c : cases)
        EXPECT_EQ(fs::exists(dir + "/" + c.name), c.stays) << c.name;
}

} // namespace

namespace {

TEST(OddFiles, ADocumentTooLargeToOpenAgainIsNotWritten)
{
    const std::string dir = testenv::MakeTempSubdir("odd-too-large");
    const std::string path = dir + "/doc";
    CCar small;
    ASSERT_TRUE(SaveDocument(path, small).Ok());
    const std::string before = testenv::ReadFile(path);
    CCar big;
    auto journey = std::make_unique<CJourney>(100);
    // The destination alone is as long as the whole limit, so whatever else the document holds
    // takes it past the limit.
    journey->m_destination.assign(kMaxDocumentSize, 'x');
    big.InsertSorted(std::move(journey));
    ASSERT_GT(DocumentSize(big), kMaxDocumentSize);
    const SaveResult r = SaveDocument(path, big);
    EXPECT_EQ(r.status, SaveResult::Status::FileError);
    EXPECT_EQ(r.message, "Dokument " + path +
                             " nelze uložit: byl by větší než 256 MB a nešel by znovu otevřít. Soubor zůstává, jak "
                             "byl.");
    EXPECT_EQ(testenv::ReadFile(path), before);
    // For this document the computed size is exactly the number of bytes written. A check made
    // before writing depends on that.
    EXPECT_EQ(DocumentSize(small), before.size());

    // Small journeys and data after them that together pass the size: the
    // write stops at the cap and the file stays.
    CCar tail;
    tail.InsertSorted(std::make_unique<CJourney>(100));
    tail.m_block.kept.push_back({SectionTag("ZZZZ"), std::string(kMaxDocumentSize, 'y')});
    // The section's data are as long as the limit, yet DocumentSize stays below it, so it does not
    // count them. A check of that number alone would let this document through, and the limit has
    // to be kept while writing too.
    ASSERT_LT(DocumentSize(tail), kMaxDocumentSize);
    const SaveResult t = SaveDocument(path, tail);
    EXPECT_EQ(t.status, SaveResult::Status::FileError);
    // Both refusals give the same message, whether the size was known beforehand or reached during
    // the write.
    EXPECT_EQ(t.message, r.message);
    EXPECT_EQ(testenv::ReadFile(path), before);
    // The one entry is doc itself. The second refusal comes in the middle of writing, so this also
    // checks that the unfinished temporary was removed.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()), 1) << "no temporary left";
}

} // namespace
