// The tool given odd files: FIFOs, devices and folders to read or write.
// Each run ends at once with a clear message and nothing is destroyed.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <filesystem>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include "model/car.h"
#include "model/document_file.h"
#include "cli_run.h"
#include "support/test_env.h"

namespace {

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
