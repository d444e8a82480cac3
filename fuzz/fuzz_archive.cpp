// Any bytes as a document file.  Whatever is read must be written and read
// back to the same bytes again, and what is written has no damaged block
// (whatever could not be read after the journeys is left out of it).
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "model/car.h"
#include "model/document_file.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    LoadResult r = LoadDocumentFromBytes(std::string_view(reinterpret_cast<const char*>(data), size));
    if (r.status == LoadResult::Status::Loaded) {
        const std::string once = DocumentBytes(*r.car);
        LoadResult again = LoadDocumentFromBytes(once);
        if (again.status != LoadResult::Status::Loaded || DocumentBytes(*again.car) != once ||
            again.car->m_block.damage.Any())
            std::abort();
    } else if (r.status == LoadResult::Status::ReadFailed && r.message != kMsgUnexpectedFormat) {
        std::abort(); // only the format can be at fault with bytes in memory
    }
    return 0;
}
