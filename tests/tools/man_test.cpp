// The Czech manual pages carry the tools' options themselves: every long
// option that a tool's --help names is described on its Czech page.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

std::string RunCommand(const std::string& command)
{
    std::string out;
    FILE* p = ::popen((command + " 2>&1 </dev/null").c_str(), "r");
    if (!p)
        return out;
    char buf[4096];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, p)) > 0)
        out.append(buf, n);
    ::pclose(p);
    return out;
}

std::string ReadPage(const std::string& name)
{
    std::ifstream in(std::string(JIZDOPIS_SOURCE_DIR) + "/packaging/man/cs/" + name, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// The long options a help text names.
std::set<std::string> LongOptions(const std::string& help)
{
    // "--" and a lowercase letter, then letters and hyphens, ending in a letter.
    std::set<std::string> out;
    const auto letter = [](char c) { return c >= 'a' && c <= 'z'; };
    for (std::size_t at = help.find("--"); at != std::string::npos; at = help.find("--", at + 2)) {
        std::size_t end = at + 2;
        while (end < help.size() && (letter(help[end]) || help[end] == '-'))
            ++end;
        while (end > at + 2 && help[end - 1] == '-')
            --end;
        if (end > at + 3 && letter(help[at + 2]))
            out.insert(help.substr(at, end - at));
    }
    return out;
}

// An option as a manual page writes it: every hyphen escaped.
std::string Troff(const std::string& option)
{
    std::string out;
    for (char c : option)
        out += c == '-' ? std::string("\\-") : std::string(1, c);
    return out;
}

TEST(CzechManPages, DescribeEveryOptionOfTheHelp)
{
    const std::string cli = JIZDOPIS_CLI_PATH;
    const std::string sim = JIZDOPIS_SIM_PATH;
    const struct {
        std::string page;
        std::vector<std::string> helps;
    } cases[] = {
        {"jizdopis-cli.1.in",
         {cli + " --help", cli + " show --help", cli + " export --help", cli + " import --help",
          cli + " report --help", cli + " download --help", cli + " replay --help", cli + " port --help",
          cli + " classify --help", cli + " odometer --help", cli + " refuel --help", cli + " history --help",
          cli + " verify --help", cli + " close --help", cli + " reopen --help"}},
        {"stopovnik-sim.1.in", {sim + " --help"}},
    };
    for (const auto& c : cases) {
        const std::string page = ReadPage(c.page);
        ASSERT_FALSE(page.empty()) << c.page;
        std::set<std::string> options;
        for (const std::string& help : c.helps) {
            const std::string text = RunCommand(help);
            EXPECT_NE(text.find("usage:"), std::string::npos) << help << ":\n" << text;
            const std::set<std::string> found = LongOptions(text);
            options.insert(found.begin(), found.end());
        }
        EXPECT_GE(options.size(), 5u) << c.page;
        for (const std::string& o : options)
            EXPECT_NE(page.find(Troff(o)), std::string::npos) << c.page << " says nothing of " << o;
        // The page no longer sends its reader to the English help for more.
        EXPECT_EQ(page.find("řekne o příkazu víc"), std::string::npos) << c.page;
    }
}

} // namespace
