// --version of the program and of the command-line tool: one line with the
// program's name and the version of the build.
#include <gtest/gtest.h>

#include <cstdio>
#include <ostream>
#include <string>
#include <sys/wait.h>

namespace {

struct SVersionCase {
    const char* program; // path of the binary
    const char* name;    // the name it prints
};

void PrintTo(const SVersionCase& c, std::ostream* os)
{
    *os << c.name;
}

std::string RunVersion(const std::string& program, int* status, const char* option = " --version")
{
    std::string out;
    FILE* p = ::popen((program + option + " 2>&1").c_str(), "r");
    if (!p) {
        *status = -1;
        return out;
    }
    char buf[256];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, p)) > 0)
        out.append(buf, n);
    const int st = ::pclose(p);
    *status = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
    return out;
}

class VersionTest : public ::testing::TestWithParam<SVersionCase> {};

TEST_P(VersionTest, PrintsNameAndBuildVersion)
{
    const SVersionCase& c = GetParam();
    int status = 0;
    // No display is needed just to answer --version.
    const std::string out = RunVersion(std::string("QT_QPA_PLATFORM= DISPLAY= WAYLAND_DISPLAY= ") + c.program, &status);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(out, std::string(c.name) + " " + JIZDOPIS_VERSION + "\n");
}

#ifdef JIZDOPIS_APP_PATH
// The desktop program answers --help without a window (and so without a
// display), with the switches it takes; --version beside a file too.
TEST(ProgramHelp, PrintsAndEndsWithoutWindow)
{
    const std::string program = std::string("QT_QPA_PLATFORM= DISPLAY= WAYLAND_DISPLAY= ") + JIZDOPIS_APP_PATH;
    struct Case {
        const char* option;
        const char* expected;
    } cases[] = {
        {" --help", "Použití: jizdopis [SOUBOR]"},
        {" -h", "Použití: jizdopis [SOUBOR]"},
        {" --help /nonexistent/car", "--logbook-pdf"},
        {" /nonexistent/car --version", "jizdopis " JIZDOPIS_VERSION "\n"},
    };
    for (const Case& c : cases) {
        int status = -1;
        const std::string out = RunVersion(program, &status, c.option);
        EXPECT_EQ(status, 0) << c.option;
        EXPECT_NE(out.find(c.expected), std::string::npos) << c.option << ": " << out;
    }
}
#endif

const SVersionCase kCases[] = {
    {JIZDOPIS_CLI_PATH, "jizdopis-cli"},
#ifdef JIZDOPIS_APP_PATH
    {JIZDOPIS_APP_PATH, "jizdopis"},
#endif
};

INSTANTIATE_TEST_SUITE_P(Programs, VersionTest, ::testing::ValuesIn(kCases),
                         [](const auto& info) {
                             std::string s = info.param.name;
                             for (char& ch : s)
                                 if (ch == '-')
                                     ch = '_';
                             return s;
                         });

} // namespace
