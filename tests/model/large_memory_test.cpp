#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "model/large_memory.h"

// Every length a short copy takes its own way for (none, one to three, four
// to seven, eight to fifteen, sixteen to thirty-two, longer): exactly the n
// bytes arrive, and the bytes around them stay as they were.
TEST(LargeMemory, ShortCopiesCopyExactlyTheirBytes)
{
    std::string source(80, '\0');
    for (std::size_t i = 0; i < source.size(); ++i)
        source[i] = static_cast<char>('A' + i % 50);
    for (std::size_t n = 0; n <= 70; ++n) {
        std::string out(n + 16, '.');
        CopyShort(out.data() + 8, source.data() + 3, n);
        EXPECT_EQ(out, std::string(8, '.') + source.substr(3, n) + std::string(8, '.')) << n;
    }
    CopyShort(nullptr, nullptr, 0); // an empty text may have no data at all
}

// Memory of every size is there to be written, small sizes from the heap and
// large ones rounded up to whole large pages.
TEST(LargeMemory, BuffersHoldWhatTheyWereAskedFor)
{
    for (std::size_t size : {std::size_t(1), std::size_t(4096), std::size_t(3) << 20, (std::size_t(5) << 20) + 7}) {
        EXPECT_GE(LargeCapacity(size), size);
        LargeBuffer buffer = AllocateLarge(size);
        ASSERT_NE(buffer.get(), nullptr);
        std::memset(buffer.get(), 0x5A, size);
        EXPECT_EQ(buffer[size - 1], 0x5A);
    }
}
