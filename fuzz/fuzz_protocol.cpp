// The unit's answers as they may come off the line: any bytes go to the
// greeting, count and dump parsing and every record to the decoder.  The
// first byte picks how the dump is cut into the pieces the reader delivers.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <ctime>

#include "device/protocol.h"
#include "device/receive_queue.h"
#include "device/record.h"

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    setenv("TZ", "Europe/Prague", 1);
    tzset();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0)
        return 0;
    const std::size_t chunk = 1 + data[0] % 97;
    const unsigned char* b = data + 1;
    const std::size_t n = size - 1;

    (void)ParseGreetingAnswer(b, n);
    int count = -7;
    if (ParseCountAnswer(b, n, count)) {
        if (count < 0 || count > 255 * 250 + 255)
            std::abort();
    } else if (count != -7) {
        std::abort(); // a rejected answer leaves the count alone
    }

    // The bytes go through the receive queue as the reader would append them.
    CReceiveQueue queue;
    CDumpParser parser;
    CStartCache cache;
    std::vector<unsigned char> taken;
    std::uint64_t seen = 0;
    auto onRecord = [&](const unsigned char* record) {
        ++seen;
        CJourney plain(0), cached(0);
        bool a = DecodeRecordInto(record, plain, nullptr);
        bool c = DecodeRecordInto(record, cached, &cache);
        if (a != c || !(plain == cached))
            std::abort(); // the cache must never change a start
        if (plain.m_destination.size() > 25 || plain.m_driver.size() > 20 || plain.m_pause.size() > 23 + 6)
            std::abort();
    };
    for (std::size_t i = 0; i < n && !parser.Ended(); i += chunk) {
        queue.Append(b + i, chunk < n - i ? chunk : n - i);
        taken.clear();
        queue.TakeAll(taken);
        parser.Feed(taken.data(), taken.size(), onRecord);
    }
    parser.Finish();
    if (parser.Records() != seen || !parser.Ended())
        std::abort();
    return 0;
}
