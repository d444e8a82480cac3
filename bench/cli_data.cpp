// Helpers for bench/cli_scale.sh.
//
//   cli_bench_data data N DIR
//     a document of N journeys in rising start order (DIR/doc.jzd), its JSON
//     export with the journeys rising, falling and shuffled, and a document
//     whose one journey has a destination of 16 MB, and the same journeys
//     each with an origin, a purpose, a kind and a note, with a daily
//     odometer reading and refuelling (DIR/logbook.jzd)
//   cli_bench_data run SECONDS COMMAND [ARG...]
//     runs the command (output to /dev/null) and prints its wall time in
//     seconds, its peak resident memory in MB and its exit status, or
//     "timeout" when it ran longer than SECONDS and was stopped
#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <cstdlib>
#include <fstream>
#include <random>
#include <string>

#include "exchange/journey_json.h"
#include "model/car.h"
#include "model/document_file.h"
#include "model/logbook.h"
#include "model/text.h"

namespace {

// A Windows-1250 text of 4 to 14 characters with Czech letters: the two
// texts of a journey then average 18 bytes, as in the logbooks measured.
std::string RealisticText(std::mt19937& rng)
{
    static const std::string letters =
        Utf8ToCp1250("abcdeéěfghiíjklmnňoópqrřsštťuúůvwxyýzžABCČDĎEFGHIJKLMNOPRŘSŠTUVZŽ  ,.-0123456789");
    std::uniform_int_distribution<int> len(4, 14);
    std::uniform_int_distribution<std::size_t> pick(0, letters.size() - 1);
    std::string s(static_cast<std::size_t>(len(rng)), ' ');
    for (char& c : s)
        c = letters[pick(rng)];
    return s;
}

bool WriteFile(const std::string& path, const std::string& bytes)
{
    std::ofstream out(path, std::ios::binary);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return static_cast<bool>(out);
}

bool WriteJson(const std::string& path, const CCar& car)
{
    std::ofstream out(path, std::ios::binary);
    WriteCarJson(car, [&out](std::string_view piece) { out.write(piece.data(), static_cast<std::streamsize>(piece.size())); });
    return static_cast<bool>(out);
}

int Run(double limit, char** command)
{
    const auto began = std::chrono::steady_clock::now();
    const pid_t pid = fork();
    if (pid == 0) {
        const int null = open("/dev/null", O_RDWR);
        dup2(null, 0);
        dup2(null, 1);
        execvp(command[0], command);
        _exit(127);
    }
    if (pid < 0)
        return 1;
    int status = 0;
    rusage usage{};
    bool stopped = false;
    for (;;) {
        const pid_t r = wait4(pid, &status, WNOHANG, &usage);
        if (r == pid)
            break;
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count();
        if (!stopped && seconds > limit) {
            kill(pid, SIGKILL);
            stopped = true;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count();
    if (stopped)
        std::printf("timeout\n");
    else
        std::printf("%.2f %.0f %d\n", seconds, static_cast<double>(usage.ru_maxrss) / 1024.0,
                    WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status));
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc >= 4 && std::string(argv[1]) == "run")
        return Run(std::atof(argv[2]), argv + 3);
    if (argc != 4 || std::string(argv[1]) != "data") {
        std::fprintf(stderr, "usage: cli_bench_data data N DIR | run SECONDS COMMAND [ARG...]\n");
        return 2;
    }
    const int n = std::atoi(argv[2]);
    const std::string dir = argv[3];

    // Journeys 1 to 20 minutes apart from 2000 on, as bench_model makes them.
    std::mt19937 rng(1);
    std::vector<std::unique_ptr<CJourney>> journeys;
    journeys.reserve(static_cast<std::size_t>(n));
    std::int32_t start = 0;
    static const unsigned char types[] = {'J', 'J', 'J', 'J', 'P', 'B', 'S'};
    for (int i = 0; i < n; ++i) {
        start += 1 + static_cast<std::int32_t>(rng() % 20);
        auto j = std::make_unique<CJourney>(start);
        j->m_type = types[rng() % 7];
        j->m_destination = RealisticText(rng);
        j->m_driver = RealisticText(rng);
        j->m_distance = rng() % 600;
        j->m_duration = rng() % 480;
        journeys.push_back(std::move(j));
    }

    // The export writes the list as it stands, so a car whose list is in the
    // wanted order gives the JSON in that order.
    auto carOf = [&journeys](const std::vector<std::size_t>& order) {
        CCar car;
        car.m_journeys.Reserve(order.size());
        for (std::size_t i : order)
            car.m_journeys.AddTail(std::make_unique<CJourney>(*journeys[i]));
        return car;
    };
    std::vector<std::size_t> order(journeys.size());
    for (std::size_t i = 0; i < order.size(); ++i)
        order[i] = i;
    bool ok = true;
    {
        const CCar car = carOf(order);
        ok = ok && WriteFile(dir + "/doc.jzd", DocumentBytes(car)) && WriteJson(dir + "/rising.json", car);
    }
    std::reverse(order.begin(), order.end());
    ok = ok && WriteJson(dir + "/falling.json", carOf(order));
    std::shuffle(order.begin(), order.end(), rng);
    ok = ok && WriteJson(dir + "/shuffled.json", carOf(order));

    {
        // The logbook's data on every journey: UTF-8 texts of 5 to 30
        // characters.
        std::sort(order.begin(), order.end());
        CCar car = carOf(order);
        std::int32_t last = 0;
        for (const auto& jp : car.m_journeys) {
            CJourneyDetails d;
            d.Set(Cp1250ToUtf8(RealisticText(rng)), Cp1250ToUtf8(RealisticText(rng) + RealisticText(rng)),
                  Cp1250ToUtf8(RealisticText(rng)));
            d.SetKind(rng() % 2 ? JourneyKind::Business : JourneyKind::Private);
            jp->m_details.Set(std::move(d));
            last = jp->m_start;
        }
        for (std::int32_t day = 0; day < last; day += 1440) {
            AddOdometerReading(car, {day, static_cast<std::uint64_t>(day)});
            AddRefuel(car, {day + 600, 40000, 150000, "Benzina", true});
        }
        ok = ok && WriteFile(dir + "/logbook.jzd", DocumentBytes(car));
    }

    CCar longText;
    auto j = std::make_unique<CJourney>(1770150);
    j->m_type = 'J';
    j->m_destination.assign(16u << 20, 'x');
    j->m_driver = "driver";
    longText.m_journeys.AddTail(std::move(j));
    ok = ok && WriteFile(dir + "/long-destination.jzd", DocumentBytes(longText));
    return ok ? 0 : 1;
}
