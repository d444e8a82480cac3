// Any bytes as the JSON that `jizdopis-cli import` and the simulated unit
// read.  What is accepted must export and read back to the same car.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "exchange/journey_json.h"
#include "model/document_file.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    std::vector<std::unique_ptr<CJourney>> journeys;
    std::string error;
    (void)JourneysFromJson(text, journeys, error);

    CCar car;
    if (!CarFromJson(text, car, error))
        return 0;
    const std::string json = CarToJson(car);
    CCar again;
    if (!CarFromJson(json, again, error) || DocumentBytes(again) != DocumentBytes(car))
        std::abort();
    return 0;
}
