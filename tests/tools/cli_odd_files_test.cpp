// The tool given odd files: FIFOs, devices and folders to read or write.
// Each run ends at once with a clear message and nothing is destroyed.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <filesystem>
#include <string>
#include <csignal>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include "fileio/inplace_copy.h"
#include "model/car.h"
#include "model/document_file.h"
#include "cli_run.h"
#include "support/test_env.h"

namespace {

namespace fs = std::filesystem;

bool IsFifo(const std::string& path)
{
    struct stat st;
    return ::lstat(path.c_str(), &st) == 0 && S_ISFIFO(st.st_mode);
}

TEST(CliOddFiles, SpecialFilesAreNotReadAsDocuments)
{
    const std::string dir = testenv::MakeTempSubdir("cli-odd-read");
    const std::string fifo = dir + "/fifo";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const std::string notDoc = " nelze otevřít: není to soubor dokumentu, ale ";
    struct Case {
        std::vector<std::string> args;
        std::string message;
    };
    const Case cases[] = {
        // A FIFO without a writer would make the tool wait for ever.
        {{"show", fifo}, "Soubor " + fifo + notDoc + "pojmenovaná roura (FIFO)."},
        {{"export", fifo, "--format", "json"}, "Soubor " + fifo + notDoc + "pojmenovaná roura (FIFO)."},
        {{"show", "/dev/zero"}, "Soubor /dev/zero" + notDoc + "znakové zařízení."},
        {{"export", "/dev/urandom", "--format", "csv"}, "Soubor /dev/urandom" + notDoc + "znakové zařízení."},
    };
    for (const Case& c : cases) {
        const CliRun r = Cli(c.args);
        EXPECT_EQ(r.status, 1) << c.args[1];
        EXPECT_EQ(r.err, "jizdopis-cli: " + c.message + "\n");
        EXPECT_EQ(r.out, "");
    }
    EXPECT_TRUE(IsFifo(fifo));
}

// Runs the tool as the owner of dir (the administrator becomes that user)
// with files it writes limited to limit bytes (beyond it the system kills
// it, as a crash would end it); standard error goes to err.
CliRun CliAsOwnerOf(const std::string& dir, rlim_t limit, const std::vector<std::string>& args,
                    const std::string& err)
{
    const pid_t pid = ::fork();
    if (pid == 0) {
        const int in = ::open("/dev/null", O_RDONLY);
        const int out = ::open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        ::dup2(in, 0);
        ::dup2(in, 1);
        ::dup2(out, 2);
        struct stat st{};
        if (::geteuid() == 0 && (::stat(dir.c_str(), &st) != 0 || ::setgid(st.st_gid) != 0 || ::setuid(st.st_uid) != 0))
            ::_exit(90);
        const struct rlimit size{limit, limit};
        if (::setrlimit(RLIMIT_FSIZE, &size) != 0)
            ::_exit(91);
        std::vector<std::string> copy = args;
        std::vector<char*> argv{const_cast<char*>(JIZDOPIS_CLI)};
        for (auto& a : copy)
            argv.push_back(a.data());
        argv.push_back(nullptr);
        ::execv(JIZDOPIS_CLI, argv.data());
        ::_exit(127);
    }
    int st = 0;
    ::waitpid(pid, &st, 0);
    CliRun r;
    r.status = WIFEXITED(st) ? WEXITSTATUS(st) : 128 + WTERMSIG(st);
    r.err = testenv::ReadFile(err);
    return r;
}

TEST(CliOddFiles, ASaveInPlaceCutShortNamesItsCopy)
{
    // The document's folder takes no new file: import writes it in place
    // and is killed midway.  It named the copy of the old content before
    // writing; every command that reads the document then says where it is,
    // with the same status as before.
    const std::string dir = testenv::MakeTempSubdir("cli-inplace-cut");
    const std::string folder = dir + "/folder", work = dir + "/work", state = dir + "/state";
    const std::string doc = folder + "/kniha", json = work + "/big.json";
    for (const std::string& d : {folder, work, state})
        fs::create_directory(d);
    CCar old;
    old.m_plate = "OLD 1";
    for (int i = 0; i < 3; ++i)
        old.InsertSorted(std::make_unique<CJourney>(100 + i));
    const std::string oldBytes = DocumentBytes(old);
    testenv::WriteFile(doc, oldBytes);
    CCar big;
    for (int i = 0; i < 300; ++i)
        big.InsertSorted(std::make_unique<CJourney>(5000 + i));
    ASSERT_TRUE(SaveDocument(work + "/big", big).Ok());
    ASSERT_EQ(Cli({"export", work + "/big", "--format", "json", "-o", json}).status, 0);
    ASSERT_TRUE(testenv::HandToNobody(dir, {folder, work, state, doc}));
    ASSERT_EQ(::chmod(folder.c_str(), 0555), 0);
    testenv::SetEnv("XDG_STATE_HOME", state);
    const std::string copy = InPlaceCopyPlaces(doc)[0];

    const CliRun cut = CliAsOwnerOf(folder, 3000, {"import", json, doc}, work + "/import.err");
    EXPECT_EQ(cut.status, 128 + SIGXFSZ);
    EXPECT_EQ(cut.err, "jizdopis-cli: Složka dokumentu " + doc +
                           " nedovoluje vytvořit nový soubor, proto se dokument přepisuje přímo. Jeho dosavadní "
                           "obsah je do dokončení zápisu uložen v souboru " +
                           copy + ".\n");
    EXPECT_EQ(testenv::ReadFile(copy), oldBytes);

    const std::string said = "jizdopis-cli: Unexpected file format.\njizdopis-cli: Ukládání dokumentu " + doc +
                             " bylo zřejmě přerušeno uprostřed zápisu. Kopie jeho předchozího obsahu je v souboru " +
                             copy +
                             ". Program Jizdopis ji při otevření dokumentu nabídne k obnovení; v nástroji ji obnoví "
                             "jizdopis-cli restore-copy " +
                             doc + " a zahodí jizdopis-cli discard-copy " + doc + ".\n";
    const std::vector<std::string> commands[] = {
        {"show", doc},
        {"export", doc, "--format", "csv"},
        {"report", doc},
        {"odometer", doc, "--at", "2024-05-01 08:00", "--km", "1000"},
    };
    for (const auto& args : commands) {
        const CliRun r = Cli(args);
        EXPECT_EQ(r.status, 1) << args[0];
        EXPECT_EQ(r.err, said) << args[0];
    }

    // Put back by hand, the document reads again and nothing is said.
    const CliRun back = CliAsOwnerOf(folder, RLIM_INFINITY, {"import", json, doc}, work + "/again.err");
    EXPECT_EQ(back.status, 0) << back.err;
    EXPECT_FALSE(fs::exists(copy));
    EXPECT_EQ(Cli({"show", doc}).status, 0);

    testenv::UnsetEnv("XDG_STATE_HOME");
    ::chmod(folder.c_str(), 0755);
    ::chmod(testenv::TempDir().c_str(), 0700);
}

TEST(CliOddFiles, ExportIntoDevicesAndFifos)
{
    const std::string dir = testenv::MakeTempSubdir("cli-odd-write");
    const std::string doc = dir + "/doc";
    CCar car;
    testenv::WriteFile(doc, DocumentBytes(car));

    // Into a FIFO with a reader: the reader gets the export, the FIFO stays.
    const std::string fifo = dir + "/fifo";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    std::string received;
    std::thread reader([&] { received = testenv::ReadFile(fifo); });
    const CliRun piped = Cli({"export", doc, "--format", "json", "-o", fifo});
    reader.join();
    EXPECT_EQ(piped.status, 0) << piped.err;
    EXPECT_NE(received.find("\"plate\""), std::string::npos) << received;
    EXPECT_TRUE(IsFifo(fifo));

    // Nobody reads: a clear message after a short wait.
    const CliRun alone = Cli({"export", doc, "--format", "json", "-o", fifo});
    EXPECT_EQ(alone.status, 1);
    EXPECT_EQ(alone.err, "jizdopis-cli: Z roury " + fifo + " nikdo nečte.\n");
    EXPECT_TRUE(IsFifo(fifo));

    // The full device: disk full, and it stays a device.
    if (std::filesystem::exists("/dev/full")) {
        const CliRun full = Cli({"export", doc, "--format", "csv", "-o", "/dev/full"});
        EXPECT_EQ(full.status, 1);
        EXPECT_EQ(full.err, "jizdopis-cli: Disk full while accessing /dev/full.\n");
        struct stat st;
        ASSERT_EQ(::stat("/dev/full", &st), 0);
        EXPECT_TRUE(S_ISCHR(st.st_mode));
    }

    // import never writes its document into anything but a regular file.
    testenv::WriteFile(dir + "/in.json", "{\"plate\":\"X\",\"journeys\":[]}");
    const CliRun imported = Cli({"import", dir + "/in.json", fifo});
    EXPECT_EQ(imported.status, 1);
    EXPECT_EQ(imported.err, "jizdopis-cli: Do " + fifo +
                                " nelze dokument uložit: není to obyčejný soubor, ale pojmenovaná roura (FIFO). "
                                "Zůstává, jak byl.\n");
    EXPECT_TRUE(IsFifo(fifo));
}

TEST(CliOddFiles, ExportNeverReplacesItsOwnDocument)
{
    const std::string dir = testenv::MakeTempSubdir("cli-odd-self");
    const std::string doc = dir + "/doc";
    CCar car;
    const std::string bytes = DocumentBytes(car);
    testenv::WriteFile(doc, bytes);
    std::filesystem::create_symlink(doc, dir + "/link");
    const std::string roundabout = dir + "/../" + std::filesystem::path(dir).filename().string() + "/doc";
    for (const std::string& out : {doc, dir + "/link", roundabout}) {
        const CliRun r = Cli({"export", doc, "--format", "csv", "-o", out});
        EXPECT_EQ(r.status, 1) << out;
        EXPECT_EQ(r.err, "jizdopis-cli: Export nelze zapsat do " + out +
                             ": je to sám exportovaný dokument. Zůstává, jak byl.\n");
        EXPECT_EQ(testenv::ReadFile(doc), bytes) << out;
    }
}

} // namespace
