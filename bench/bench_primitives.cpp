// The primitives we keep of our own against the libraries that could stand
// in for them, so that each keeps its place only while it is faster by a
// margin a user would notice:
//   - the streaming JSON parser (exchange/json_stream_parser.h) against
//     nlohmann::json's SAX parser, over the export of 100,000 journeys;
//   - CRC-32 (model/crc32.h), ours until its 2.8 to 3.7 times zlib's speed
//     proved to be some 8 ms per open of the largest document: it is zlib's
//     now, and this measures the model's call against zlib called directly,
//     over a document's worth of bytes and over the small pieces a section
//     header is;
//   - SHA-256 (model/sha256.h) against OpenSSL's libcrypto and nettle, over
//     long texts and over the few bytes the history feeds it at a time.
// The libraries are linked into this benchmark only (zlib into the program
// too, for the CRC-32).
// Run through scripts/bench, or alone with --benchmark_repetitions=5 on a
// busy machine and read the best of the runs.
#include <benchmark/benchmark.h>

#include <cstring>
#include <random>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "exchange/journey_json.h"
#include "exchange/json_stream_parser.h"
#include "model/car.h"
#include "model/crc32.h"
#include "model/sha256.h"
#include "model/text.h"
#include "model/timeutil.h"

#ifdef JIZDOPIS_BENCH_ZLIB
#include <zlib.h>
#endif
#ifdef JIZDOPIS_BENCH_OPENSSL
#include <openssl/evp.h>
#endif
#ifdef JIZDOPIS_BENCH_NETTLE
#include <nettle/sha2.h>
#endif

namespace {

// Random bytes, the same on every run.
std::string Bytes(std::size_t size)
{
    std::mt19937 rng(7);
    std::string s(size, '\0');
    for (char& c : s)
        c = static_cast<char>(rng());
    return s;
}

// ---- JSON -------------------------------------------------------------------

// The JSON export of a car of n journeys with texts of Czech letters.
const std::string& ExportText()
{
    static const std::string text = [] {
        constexpr int n = 100000;
        std::mt19937 rng(1);
        const std::string letters = Utf8ToCp1250("abcdeéěfghiíjklmnňoópqrřsštťuúůvwxyýzžABCČDĎ  ,.-0123456789");
        const auto word = [&] {
            std::string s(4 + rng() % 11, ' ');
            for (char& c : s)
                c = letters[rng() % letters.size()];
            return s;
        };
        CCar car;
        car.m_plate = "1AB2345";
        car.m_journeys.Reserve(n);
        for (int i = 0; i < n; ++i) {
            auto j = std::make_unique<CJourney>(0);
            j->m_type = "BJPS"[rng() % 4];
            j->m_destination = word();
            j->m_driver = word();
            j->m_distance = rng() % 500;
            j->m_duration = rng() % 300;
            j->m_start = 1770150 + i * 97;
            car.m_journeys.AddTail(std::move(j));
        }
        return CarToJson(car);
    }();
    return text;
}

// Counts the events; the same handler serves both parsers.
struct Counter {
    using number_integer_t = nlohmann::json::number_integer_t;
    using number_unsigned_t = nlohmann::json::number_unsigned_t;
    using number_float_t = nlohmann::json::number_float_t;
    using string_t = nlohmann::json::string_t;
    using binary_t = nlohmann::json::binary_t;
    std::size_t events = 0, bytes = 0;
    bool null() { return ++events; }
    bool boolean(bool) { return ++events; }
    bool number_integer(number_integer_t) { return ++events; }
    bool number_unsigned(number_unsigned_t) { return ++events; }
    bool number_float(number_float_t, const string_t&) { return ++events; }
    bool string(string_t& s)
    {
        bytes += s.size();
        return ++events;
    }
    bool binary(binary_t&) { return ++events; }
    bool start_object(std::size_t) { return ++events; }
    bool end_object() { return ++events; }
    bool start_array(std::size_t) { return ++events; }
    bool end_array() { return ++events; }
    bool key(string_t& s)
    {
        bytes += s.size();
        return ++events;
    }
    // Our parser hands the keys and texts that need no copy as views, as
    // the import takes them; nlohmann's never calls these.
    bool key_view(std::string_view s)
    {
        bytes += s.size();
        return ++events;
    }
    bool string_view(std::string_view s)
    {
        bytes += s.size();
        return ++events;
    }
    bool parse_error(std::size_t, const std::string&, const nlohmann::json::exception&) { return false; }
    void ParseError(const std::string&) {}
};

void BM_JsonOurs(benchmark::State& state)
{
    const std::string& text = ExportText();
    for (auto _ : state) {
        std::size_t at = 0;
        jsonshape::Chunks chunks([&](char* buf, std::size_t size, std::string&) -> long {
            const std::size_t n = std::min(size, text.size() - at);
            std::memcpy(buf, text.data() + at, n);
            at += n;
            return static_cast<long>(n);
        });
        Counter counter;
        if (!jsonshape::StreamParser<Counter>(chunks, counter).Run())
            state.SkipWithError("not parsed");
        benchmark::DoNotOptimize(counter.events);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_JsonOurs)->Unit(benchmark::kMillisecond);

// nlohmann's SAX parser over the text held whole: its fastest input.
void BM_JsonNlohmannSaxWhole(benchmark::State& state)
{
    const std::string& text = ExportText();
    for (auto _ : state) {
        Counter counter;
        if (!nlohmann::json::sax_parse(text.begin(), text.end(), &counter))
            state.SkipWithError("not parsed");
        benchmark::DoNotOptimize(counter.events);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_JsonNlohmannSaxWhole)->Unit(benchmark::kMillisecond);

// nlohmann's SAX parser through a stream, as a file of any size would be read.
void BM_JsonNlohmannSaxStream(benchmark::State& state)
{
    const std::string& text = ExportText();
    for (auto _ : state) {
        std::istringstream in(text);
        Counter counter;
        if (!nlohmann::json::sax_parse(in, &counter))
            state.SkipWithError("not parsed");
        benchmark::DoNotOptimize(counter.events);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_JsonNlohmannSaxStream)->Unit(benchmark::kMillisecond);

// ---- CRC-32 -----------------------------------------------------------------
// Argument: the size of one piece; 16 MB in all, as a large document.

constexpr std::size_t kCrcTotal = 16u << 20;

template <class F> void CrcPieces(benchmark::State& state, F update)
{
    static const std::string data = Bytes(kCrcTotal);
    const auto piece = static_cast<std::size_t>(state.range(0));
    for (auto _ : state) {
        std::uint32_t crc = 0;
        for (std::size_t at = 0; at + piece <= data.size(); at += piece)
            crc = update(crc, data.data() + at, piece);
        benchmark::DoNotOptimize(crc);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * (kCrcTotal / piece * piece)));
}

void BM_Crc32Model(benchmark::State& state)
{
    CrcPieces(state, [](std::uint32_t crc, const char* p, std::size_t n) { return Crc32Update(crc, p, n); });
}
BENCHMARK(BM_Crc32Model)->Arg(18)->Arg(4096)->Arg(kCrcTotal)->Unit(benchmark::kMicrosecond);

#ifdef JIZDOPIS_BENCH_ZLIB
void BM_Crc32Zlib(benchmark::State& state)
{
    // zlib and the model agree, or the comparison means nothing.
    if (crc32(0, reinterpret_cast<const Bytef*>("123456789"), 9) != Crc32("123456789"))
        state.SkipWithError("zlib's CRC-32 differs");
    CrcPieces(state, [](std::uint32_t crc, const char* p, std::size_t n) {
        return static_cast<std::uint32_t>(crc32_z(crc, reinterpret_cast<const Bytef*>(p), n));
    });
}
BENCHMARK(BM_Crc32Zlib)->Arg(18)->Arg(4096)->Arg(kCrcTotal)->Unit(benchmark::kMicrosecond);
#endif

// ---- SHA-256 ----------------------------------------------------------------
// Argument: the size of one piece fed; 4 MB in all.  8 bytes is a number of
// the history fed one at a time.

constexpr std::size_t kShaTotal = 4u << 20;

template <class F> void ShaPieces(benchmark::State& state, F digest)
{
    static const std::string data = Bytes(kShaTotal);
    const auto piece = static_cast<std::size_t>(state.range(0));
    for (auto _ : state)
        digest(data, piece);
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * kShaTotal));
}

void OursWith(benchmark::State& state, Sha256Engine engine)
{
    ShaPieces(state, [engine](const std::string& data, std::size_t piece) {
        CSha256 h(engine);
        for (std::size_t at = 0; at < data.size(); at += piece)
            h.Update(data.data() + at, std::min(piece, data.size() - at));
        CDigest d = h.Final();
        benchmark::DoNotOptimize(d);
    });
}

void BM_Sha256Ours(benchmark::State& state) { OursWith(state, Sha256Engine::Best); }
BENCHMARK(BM_Sha256Ours)->Arg(8)->Arg(kShaTotal)->Unit(benchmark::kMicrosecond);
void BM_Sha256OursPortable(benchmark::State& state) { OursWith(state, Sha256Engine::Portable); }
BENCHMARK(BM_Sha256OursPortable)->Arg(8)->Arg(kShaTotal)->Unit(benchmark::kMicrosecond);

#ifdef JIZDOPIS_BENCH_OPENSSL
void BM_Sha256OpenSsl(benchmark::State& state)
{
    ShaPieces(state, [](const std::string& data, std::size_t piece) {
        EVP_MD_CTX* ctx = EVP_MD_CTX_new();
        EVP_DigestInit_ex(ctx, EVP_sha256(), nullptr);
        for (std::size_t at = 0; at < data.size(); at += piece)
            EVP_DigestUpdate(ctx, data.data() + at, std::min(piece, data.size() - at));
        unsigned char d[32];
        unsigned int n = 0;
        EVP_DigestFinal_ex(ctx, d, &n);
        EVP_MD_CTX_free(ctx);
        benchmark::DoNotOptimize(d);
    });
}
BENCHMARK(BM_Sha256OpenSsl)->Arg(8)->Arg(kShaTotal)->Unit(benchmark::kMicrosecond);
#endif

#ifdef JIZDOPIS_BENCH_NETTLE
void BM_Sha256Nettle(benchmark::State& state)
{
    ShaPieces(state, [](const std::string& data, std::size_t piece) {
        sha256_ctx ctx;
        sha256_init(&ctx);
        for (std::size_t at = 0; at < data.size(); at += piece)
            sha256_update(&ctx, std::min(piece, data.size() - at),
                          reinterpret_cast<const std::uint8_t*>(data.data() + at));
        std::uint8_t d[SHA256_DIGEST_SIZE];
        sha256_digest(&ctx, sizeof d, d);
        benchmark::DoNotOptimize(d);
    });
}
BENCHMARK(BM_Sha256Nettle)->Arg(8)->Arg(kShaTotal)->Unit(benchmark::kMicrosecond);
#endif

} // namespace

BENCHMARK_MAIN();
