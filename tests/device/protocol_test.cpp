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
    // The byte right after the first 0xFE decides. In FE FE 04 that byte is another FE, so the
    // answer is refused although FE 04 follows.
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
    // The first number counts in steps of 250, not 256: 03 07 is 3 * 250 + 7 = 757.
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
        // 11 is a value no good case yields, so finding it afterwards shows that a failed parse
        // leaves count untouched.
        int count = 11;
        EXPECT_EQ(ParseCountAnswer(c.bytes.data(), c.bytes.size(), count), c.ok);
        EXPECT_EQ(count, c.count);
    }
}

// Builds one noise byte, the start byte, then a 0x02 marker before each record, whose bytes all
// equal its number from 1. The last byte ends the dump, or with another value stands where a
// marker or the end was due. Dump(0) is 33 FE FD, 3 bytes.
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

Bytes Join(Bytes a, const Bytes& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

TEST(Protocol, DumpParserTakesAnyChunking)
{
    struct Case {
        Bytes bytes;
        CDumpParser::EState state;
        int records;
        std::size_t answer; // bytes of the answer; 0: it has not ended
    };
    // A record must be taken by its length: a parser looking for 0xFD inside it would end the
    // answer too early.
    Bytes endInRecord = {0xFE, 0x02};
    endInRecord.resize(2 + kRecordSize, 0xFD); // every record byte 0xFD
    endInRecord.push_back(0xFD);
    // The answer size excludes what follows the end byte. After the wrong marker 0x07 the parser
    // skips on to the next 0xFD, so 0x11 and 0xFD add 2 and 0x99 is left alone.
    const Case cases[] = {
        {Dump(0), CDumpParser::EState::Done, 0, 3},
        {Join(Dump(3), {0x44, 0x02, 0xFD}), CDumpParser::EState::Done, 3, Dump(3).size()},
        {Join(Dump(2, 0x07), {0x11, 0xFD, 0x99}), CDumpParser::EState::Broken, 2, Dump(2).size() + 2},
        {Dump(2, 0x07), CDumpParser::EState::Broken, 2, 0},          // broken, its end still to come
        {Bytes{0x33, 0xFD, 0xFE, 0xFD}, CDumpParser::EState::Broken, 0, 2}, // ended before its start
        {Bytes{0xFE, 0x02, 0x01, 0x01}, CDumpParser::EState::Broken, 0, 0}, // cut short
        {endInRecord, CDumpParser::EState::Done, 1, endInRecord.size()},
    };
    for (const Case& c : cases) {
        for (std::size_t chunk : {std::size_t(1), std::size_t(7), std::size_t(82), std::size_t(1000)}) {
            CDumpParser p;
            std::vector<int> firstBytes;
            std::size_t taken = 0;
            // Feeding goes on after the answer has ended, so Feed must then take 0 bytes, or the
            // total would exceed the expected size.
            for (std::size_t i = 0; i < c.bytes.size(); i += chunk)
                taken += p.Feed(c.bytes.data() + i, std::min(chunk, c.bytes.size() - i),
                                [&](const unsigned char* r) { firstBytes.push_back(r[0]); });
            EXPECT_EQ(p.AnswerEnded(), c.answer != 0) << chunk;
            if (c.answer != 0) {
                EXPECT_EQ(taken, c.answer) << chunk;
            }
            // Finish closes an answer that is still open, which makes the cut-short case Broken;
            // one that is already Done stays Done.
            p.Finish();
            EXPECT_TRUE(p.AnswerEnded());
            EXPECT_EQ(p.State(), c.state) << chunk;
            ASSERT_EQ(static_cast<int>(firstBytes.size()), c.records);
            // endInRecord is left out because its record starts with 0xFD and not with the record
            // number.
            for (int i = 0; i < c.records && c.bytes != endInRecord; ++i)
                EXPECT_EQ(firstBytes[static_cast<std::size_t>(i)], i + 1);
        }
    }
}

TEST(ReceiveQueue, KeepsNoMoreThanItsLimit)
{
    CReceiveQueue q;
    q.SetLimit(4);
    const unsigned char a[] = {1, 2, 3, 4, 5, 6};
    q.Append(a, 3);
    // Only one more byte fits under the limit of 4, so 4 goes in while 5 and 6 are dropped. What
    // is already queued is kept.
    q.Append(a + 3, 3);
    EXPECT_EQ(q.GetCount(), 4u);
    EXPECT_EQ(q.GetDropped(), 2u);
    Bytes out;
    q.TakeAll(out);
    EXPECT_EQ(out, (Bytes{1, 2, 3, 4}));
    q.Append(a, 2);
    EXPECT_EQ(q.GetCount(), 2u);
    q.RemoveAll();
    EXPECT_EQ(q.GetDropped(), 0u);
    // A lower limit holds at once: after a long answer the queue goes back
    // to what it keeps between downloads, whatever the reader had put in.
    q.SetLimit(6);
    q.Append(a, 6);
    // Taking the head leaves 2 to 6. The limit of 2 then cuts the last three, and the byte removed
    // here does not count as dropped.
    q.RemoveHead();
    q.SetLimit(2);
    EXPECT_EQ(q.GetCount(), 2u);
    EXPECT_EQ(q.GetDropped(), 3u);
    // Emptied first, so the comparison does not depend on whether TakeAll appends or replaces.
    out.clear();
    q.TakeAll(out);
    EXPECT_EQ(out, (Bytes{2, 3}));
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
    // Appending after a removal must still put the new byte behind 2 and 3.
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
