// The block after the last journey, its CRCs made right: the input gives the
// sections (a type, a length byte and the payload), and this target puts them
// into a block of the current version with every CRC as a writer makes it
// (the block's header, each section's header and payload), so that the
// fuzzer reaches the payload readers instead of stopping at a CRC.  Some
// inputs flip one byte of the result afterwards, to reach the checks.  The
// reader must never crash or hang; a car read with no damage is written and
// read back to the same bytes.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <string_view>

#include "model/car.h"
#include "model/crc32.h"
#include "model/document_block.h"
#include "model/document_file.h"

namespace {

void PutU32(std::string& out, std::uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        out += static_cast<char>((v >> (8 * i)) & 0xFF);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const std::string journeys = [] {
        CCar car;
        return DocumentBytes(car);
    }();
    std::string_view in(reinterpret_cast<const char*>(data), size);
    if (in.empty())
        return 0;
    const unsigned char mode = static_cast<unsigned char>(in[0]);
    in.remove_prefix(1);

    // The known types first, so that most inputs name one of them.
    static const char* const kTypes[] = {"CARD", "ODOM", "FUEL", "JRNY", "HIST", "DKEY", "ZZZZ"};
    constexpr unsigned kTypeCount = sizeof kTypes / sizeof kTypes[0];
    std::string sections;
    std::uint32_t count = 0;
    while (in.size() >= 2) {
        const unsigned char t = static_cast<unsigned char>(in[0]);
        std::size_t n = static_cast<unsigned char>(in[1]);
        in.remove_prefix(2);
        std::string type;
        if (t < kTypeCount * 34) {
            type = kTypes[t % kTypeCount];
        } else if (in.size() >= 4) {
            type = std::string(in.substr(0, 4));
            in.remove_prefix(4);
        } else {
            break;
        }
        if (n == 255)
            n = in.size(); // the rest, for a long payload
        n = std::min(n, in.size());
        const std::string payload(in.substr(0, n));
        in.remove_prefix(n);
        std::string h = type;
        PutU32(h, static_cast<std::uint32_t>(payload.size()));
        PutU32(h, Crc32(payload));
        PutU32(h, Crc32(h));
        sections += h + payload;
        ++count;
    }
    std::string block(kBlockSignature, kBlockSignatureSize);
    block += static_cast<char>(kBlockVersion & 0xFF);
    block += static_cast<char>(kBlockVersion >> 8);
    PutU32(block, count);
    PutU32(block, Crc32(block));
    block += sections;
    // The bit from the mode's next three bits (not from its lowest, which
    // is always set here); the byte anywhere in the block, from the whole
    // input, so that the sections' headers far in are reached too.
    if ((mode & 1) && !block.empty())
        block[Crc32(std::string_view(reinterpret_cast<const char*>(data), size)) % block.size()] ^=
            static_cast<char>(1u << ((mode >> 1) & 7));

    LoadResult r = LoadDocumentFromBytes(journeys + block);
    if (r.status != LoadResult::Status::Loaded || !r.car)
        std::abort();
    const CBlockDamage& d = r.car->m_block.damage;
    if (d.problems.size() > kListedBlockProblems)
        std::abort();
    (void)BlockDamageMessage(d, "kniha", true);
    if (!d.Any()) {
        const std::string once = DocumentBytes(*r.car);
        LoadResult again = LoadDocumentFromBytes(once);
        if (again.status != LoadResult::Status::Loaded || again.car->m_block.damage.Any() ||
            DocumentBytes(*again.car) != once)
            std::abort();
    }
    return 0;
}
