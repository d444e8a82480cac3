// Parsing the unit's answers.
#include <gtest/gtest.h>

#include <vector>

#include "device/protocol.h"
#include "device/receive_queue.h"
#include "device/record.h"

namespace {

using Bytes = std::vector<unsigned char>;

TEST(Protocol, GreetingAnswer)
{
    struct Case {
        Bytes bytes;
        bool ready;
    };
    const Case cases[] = {
        {{0xFE, 0x04}, true},
        {{0x11, 0x00, 0xFE, 0x04, 0x99}, true}, // noise before, anything after
        {{0xFE, 0x05}, false},
        {{0xFE}, false},
        {{}, false},
        {{0x04, 0x04}, false},
        {{0xFE, 0xFE, 0x04}, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ParseGreetingAnswer(c.bytes.data(), c.bytes.size()), c.ready);
}

TEST(Protocol, CountAnswer)
{
    struct Case {
        Bytes bytes;
        bool ok;
        int count;
    };
    const Case cases[] = {
        {{0xFE, 0x01, 0x00, 0x00, 0xFD}, true, 0},
        {{0xFE, 0x01, 0x03, 0x07, 0xFD}, true, 757},
        {{0x42, 0x43, 0xFE, 0x01, 0x00, 0x09, 0xFD}, true, 9},
        {{0xFE, 0x01, 0x03, 0xFD}, false, 11},       // shorter than 5 bytes
        {{0x01, 0x02, 0x03, 0x04, 0xFD}, false, 11}, // no start byte
        {{0xFE, 0x02, 0x03, 0x07, 0xFD}, false, 11}, // not a count answer
        {{0x10, 0x10, 0x10, 0xFE, 0x01}, false, 11}, // ends before the numbers
        {{0x10, 0x10, 0xFE, 0x01, 0x05}, false, 11},
    };
    for (const Case& c : cases) {
        int count = 11;
        EXPECT_EQ(ParseCountAnswer(c.bytes.data(), c.bytes.size(), count), c.ok);
        EXPECT_EQ(count, c.count);
    }
}

Bytes Dump(int records, unsigned char endOrMarker = 0xFD)
{
    Bytes b = {0x33, 0xFE};
    for (int i = 0; i < records; ++i) {
        b.push_back(0x02);
        for (std::size_t k = 0; k < kRecordSize; ++k)
            b.push_back(static_cast<unsigned char>(i + 1));
    }
    b.push_back(endOrMarker);
    return b;
}

TEST(Protocol, DumpParserTakesAnyChunking)
{
    struct Case {
        Bytes bytes;
        CDumpParser::EState state;
        int records;
    };
    const Case cases[] = {
        {Dump(0), CDumpParser::EState::Done, 0},
        {Dump(3), CDumpParser::EState::Done, 3},
        {Dump(2, 0x07), CDumpParser::EState::Broken, 2},
        {Bytes{0xFD}, CDumpParser::EState::Broken, 0},                 // no start byte
        {Bytes{0xFE, 0x02, 0x01, 0x01}, CDumpParser::EState::Broken, 0}, // cut short
    };
    for (const Case& c : cases) {
        for (std::size_t chunk : {std::size_t(1), std::size_t(7), std::size_t(82), std::size_t(1000)}) {
            CDumpParser p;
            std::vector<int> firstBytes;
            for (std::size_t i = 0; i < c.bytes.size(); i += chunk)
                p.Feed(c.bytes.data() + i, std::min(chunk, c.bytes.size() - i),
                       [&](const unsigned char* r) { firstBytes.push_back(r[0]); });
            p.Finish();
            EXPECT_EQ(p.State(), c.state) << chunk;
            ASSERT_EQ(static_cast<int>(firstBytes.size()), c.records);
            for (int i = 0; i < c.records; ++i)
                EXPECT_EQ(firstBytes[static_cast<std::size_t>(i)], i + 1);
        }
    }
}

TEST(ReceiveQueue, FifoOperations)
{
    CReceiveQueue q;
    EXPECT_TRUE(q.IsEmpty());
    const unsigned char a[] = {1, 2, 3};
    q.Append(a, 3);
    EXPECT_EQ(q.GetCount(), 3u);
    EXPECT_EQ(q.GetHead(), 1);
    q.RemoveHead();
    EXPECT_EQ(q.GetHead(), 2);
    q.Append(a, 1);
    Bytes out;
    EXPECT_EQ(q.TakeAll(out), 3u);
    EXPECT_EQ(out, (Bytes{2, 3, 1}));
    EXPECT_TRUE(q.IsEmpty());
    q.Append(a, 2);
    q.RemoveAll();
    EXPECT_TRUE(q.IsEmpty());
}

} // namespace
