#pragma once
#include <cstddef>
#include <cstdint>
#include <string_view>

// CRC-32 as zip, PNG and Ethernet compute it (polynomial 0xEDB88320,
// reflected, starting and ending with all bits inverted).  Crc32("123456789")
// is 0xCBF43926.  Feed a long text in pieces with Crc32Update: start from 0
// and pass the previous result.
//
// zlib's crc32.  Our own (eight tables, and carry-less multiplication where
// the processor has it) was 2.8 to 3.7 times as fast in bench_primitives
// (16 MB in 1.8 ms of CPU against zlib's 5.1 ms; in the 18-byte pieces of
// section headers 12 ms against 45 ms per 16 MB), but at the largest
// documents (35 MB, a million journeys) that is some 8 ms per open or save:
// nothing a user would notice, so it is not worth code of our own.
std::uint32_t Crc32Update(std::uint32_t crc, const void* data, std::size_t size);
inline std::uint32_t Crc32(std::string_view bytes) { return Crc32Update(0, bytes.data(), bytes.size()); }
// The CRC-32 of a text A followed by B from crc1 = Crc32(A), crc2 = Crc32(B)
// and B's length, without reading either (in about log2(len2) steps).
std::uint32_t Crc32Combine(std::uint32_t crc1, std::uint32_t crc2, std::uint64_t len2);
