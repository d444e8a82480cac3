// Every output of every command under one rule: never in the place of a
// file the command reads (by any of its names), of a document's lock file or
// of its rescue file; FIFOs and devices written as they are.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "cli_run.h"
#include "model/car.h"
#include "model/document_file.h"
#include "support/test_env.h"

namespace fs = std::filesystem;

namespace {

// Each case points a command's output at a file it reads, or at the lock or rescue name of its
// document, and expects exit status 1, a message giving the reason, and every file as it was.
TEST(CliOutputs, AnOutputThatIsAnInputIsRefusedAndTheInputStays)
{
    const std::string dir = testenv::MakeTempSubdir("cli-outputs");
    // One document under three names: link is a symbolic link and hard a second directory entry
    // for the same file. Comparing path texts would not show that they are the same, so the cases
    // mix the names between input and output.
    const std::string doc = dir + "/car.jzd", link = dir + "/link.jzd", hard = dir + "/hard.jzd";
    const std::string json = dir + "/car.json", raw = dir + "/unit.raw";
    CCar car;
    car.m_plate = "1AB 2345";
    car.InsertSorted(std::make_unique<CJourney>(100));
    ASSERT_TRUE(SaveDocument(doc, car).Ok());
    // The target is relative, so it resolves from the link's own folder, next to car.jzd.
    fs::create_symlink("car.jzd", link);
    fs::create_hard_link(doc, hard);
    ASSERT_EQ(Cli({"export", doc, "--format", "json", "-o", json}).status, 0);
    testenv::WriteFile(raw, "\xFE\x04");
    // Taken once the setup has finished writing and before the first case, since every case is
    // compared with these bytes.
    const std::string docBytes = testenv::ReadFile(doc), jsonBytes = testenv::ReadFile(json);
    // Only a name: no such file is created here, so a refusal has to come from the form of the
    // name beside the document, not from finding a file there.
    const std::string rescue = doc + ".rescue-20260101-120000";
    struct Case {
        std::vector<std::string> args;
        std::string says; // in the message
        std::string input;
    };
    const Case cases[] = {
        {{"export", doc, "--format", "csv", "-o", doc}, "je to sám exportovaný dokument", doc},
        {{"export", doc, "--format", "json", "-o", link}, "je to sám exportovaný dokument", doc},
        {{"export", link, "--format", "json", "-o", hard}, "je to sám exportovaný dokument", doc},
        {{"export", doc, "--format", "json", "-o", dir + "/.car.jzd.lock"}, "je to zámek dokumentu", doc},
        {{"report", doc, "-o", doc}, "Přehled nelze zapsat do " + doc + ": je to sám soubor", doc},
        {{"report", doc, "--format", "csv", "-o", link}, "je to sám soubor", doc},
        {{"report", doc, "--format", "json", "-o", hard}, "je to sám soubor", doc},
        {{"report", link, "-o", rescue}, "je to záchranný soubor dokumentu", doc},
        {{"import", json, json}, "Dokument nelze zapsat do " + json + ": je to sám soubor", json},
        {{"download", "--port", "/nonexistent/tty", "--into", doc, "--raw", doc}, "Záznam nelze zapsat", doc},
        {{"download", "--port", "/nonexistent/tty", "--into", link, "--raw", hard}, "je to sám soubor", doc},
        {{"download", "--port", "/nonexistent/tty", "--into", doc, "--raw", dir + "/.car.jzd.lock"},
         "je to zámek dokumentu",
         doc},
        {{"download", "--port", "/nonexistent/tty", "--into", doc, "--raw", rescue}, "je to záchranný soubor", doc},
        {{"replay", raw, "--into", raw}, "Dokument nelze zapsat do " + raw + ": je to sám soubor", raw},
    };
    // The cases share one set of files that is not rebuilt between them, so the contents are
    // checked after each case, and a change shows up under the command that made it.
    for (const Case& c : cases) {
        std::string line;
        for (const std::string& a : c.args)
            line += a + " ";
        SCOPED_TRACE(line);
        const CliRun r = Cli(c.args);
        EXPECT_EQ(r.status, 1);
        EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
        EXPECT_EQ(r.err.find("/nonexistent/tty"), std::string::npos) << r.err; // the unit was not asked
        EXPECT_EQ(testenv::ReadFile(doc), docBytes);
        EXPECT_EQ(testenv::ReadFile(json), jsonBytes);
        EXPECT_EQ(testenv::ReadFile(raw), "\xFE\x04");
        EXPECT_FALSE(fs::exists(rescue));
        // A refused command leaves no lock file behind either, including when that name was the
        // output it was given.
        EXPECT_FALSE(fs::exists(dir + "/.car.jzd.lock"));
    }
}

// Runs commands against device names and a FIFO, checking exit status, message and elapsed time,
// and at the end that the FIFO is still one.
TEST(CliOutputs, EveryCommandWritesFifosAndDevicesAlike)
{
    const std::string dir = testenv::MakeTempSubdir("cli-outputs-fifo");
    const std::string doc = dir + "/car.jzd", fifo = dir + "/fifo";
    ASSERT_TRUE(SaveDocument(doc, CCar()).Ok());
    // The test never opens the reading end. A plain blocking open for writing would wait for a
    // reader without end, which is why the cases below are timed.
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    struct Case {
        std::vector<std::string> args;
        int status;
        std::string says;
    };
    const Case cases[] = {
        // Standard output by its device name, whatever it is.
        {{"export", doc, "--format", "csv", "-o", "/dev/stdout"}, 0, ""},
        {{"report", doc, "-o", "/dev/stdout"}, 0, ""},
        {{"report", doc, "-o", "/dev/null"}, 0, ""},
        // A FIFO nobody reads ends each within seconds, the capture before
        // the unit is asked.
        {{"report", doc, "-o", fifo}, 1, "Z roury " + fifo + " nikdo nečte."},
        {{"download", "--port", "/nonexistent/tty", "--into", doc, "--raw", fifo}, 1,
         "Z roury " + fifo + " nikdo nečte."},
        {{"download", "--port", "/nonexistent/tty", "--raw", fifo}, 1, "Z roury " + fifo + " nikdo nečte."},
        // An empty name is a wrong argument, before the unit is asked.
        {{"download", "--port", "/nonexistent/tty", "--into", ""}, 2, "--into needs a file name"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args[0] + " " + c.args.back());
        const auto start = std::chrono::steady_clock::now();
        const CliRun r = Cli(c.args);
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(10));
        EXPECT_EQ(r.status, c.status) << r.err;
        // For the cases with an empty text this holds whatever was printed, because find("") gives
        // 0; there the exit status decides.
        EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
        EXPECT_EQ(r.err.find("/nonexistent/tty"), std::string::npos) << r.err;
        // Even a document without journeys must give some output here, which shows that the text
        // reached the tool's own standard output. The /dev/null case also ends with 0 but has
        // nothing to look at.
        if (c.status == 0 && c.args.back() == "/dev/stdout") {
            EXPECT_NE(r.out, "");
        }
    }
    // Writing a temporary file and renaming it over the output would leave a regular file under
    // this name.
    EXPECT_TRUE(fs::is_fifo(fifo));
}

} // namespace
