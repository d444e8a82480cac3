// The section types of the block after the last journey that this program
// reads and writes (model/document_block.h), in the order they are written.
// A new kind of data adds its type here: a tag that no other type uses, a
// Czech name for messages, and its present/write/read functions.
//
// Payloads (numbers little-endian; VarUInt and Text as CSectionReader reads
// them):
//
//   "CARD" the car: Text make and model.
//   "ODOM" odometer readings: VarUInt count, then per reading Int32 time
//          (minutes since local 2000-01-01 00:00), VarUInt km.
//   "FUEL" refuelling: VarUInt count, then per record Int32 time, VarUInt
//          millilitres, VarUInt price in hundredths of a crown, Text place,
//          Byte flags (1: full tank).
//   "JRNY" journey details: VarUInt count, then per entry the journey it
//          belongs to (VarUInt list index, Int32 start, VarUInt distance,
//          VarUInt duration, UInt64 JourneyTextKey of destination and
//          driver), Byte kind (0 unclassified, 1 business, 2 private), Byte
//          fields (1 origin, 2 purpose, 4 note, 8 pause text), then the Text
//          of each field present in that order.
//   "DKEY" the keys of the journeys downloads brought (model/journey_key.h):
//          VarUInt count, then UInt64 DownloadedKey each, ascending, each
//          once.
//
// The journeys' details are read and written in journey_details_section.cpp,
// the history in history_section.cpp.
#include <algorithm>
#include <any>
#include <string>
#include <vector>

#include "model/car.h"
#include "model/document_block.h"
#include "model/history.h"
#include "model/journey_details.h"
#include "model/logbook.h"

namespace {

// --- the car ------------------------------------------------------------------------

CSectionType CarSection()
{
    CSectionType t;
    t.type = SectionTag("CARD");
    t.name = "údaje o autě";
    t.present = [](const CCar& car) { return !car.m_make.empty(); };
    t.write = [](const CCar& car, CSectionWriter& out) { out.Text(car.m_make); };
    t.plan = [](const CCar& car, std::uint64_t& size) {
        size = car.m_make.size() + 10;
        return std::any();
    };
    t.read = [](CCar& car, CSectionReader& in) {
        std::string make = in.Text();
        in.ExpectEnd();
        // What the import takes, so that every file that opens exports to
        // JSON that imports.
        if (!CheckDetailText(make, kMaxMake, "", false).empty())
            throw CSectionError("značka a model jsou delší, než program dovoluje, nebo obsahují řídicí znaky");
        car.m_make = std::move(make);
    };
    return t;
}

// --- odometer readings -------------------------------------------------------------------

CSectionType OdometerSection()
{
    CSectionType t;
    t.type = SectionTag("ODOM");
    t.name = "stav tachometru";
    t.present = [](const CCar& car) { return !car.m_odometer.empty(); };
    t.write = [](const CCar& car, CSectionWriter& out) {
        out.VarUInt(car.m_odometer.size());
        for (const COdometerReading& r : car.m_odometer) {
            out.Int32(r.m_at);
            out.VarUInt(r.m_km);
        }
    };
    t.plan = [](const CCar& car, std::uint64_t& size) {
        size = 10 + car.m_odometer.size() * (4 + 10);
        return std::any();
    };
    t.read = [](CCar& car, CSectionReader& in) {
        std::vector<COdometerReading> readings(in.Count(5));
        for (COdometerReading& r : readings) {
            r.m_at = in.Int32();
            r.m_km = in.VarUInt();
            if (r.m_km > kMaxOdometerKm)
                throw CSectionError("stav tachometru je větší než " + std::to_string(kMaxOdometerKm) + " km");
        }
        in.ExpectEnd();
        std::stable_sort(readings.begin(), readings.end(),
                         [](const COdometerReading& a, const COdometerReading& b) { return a.m_at < b.m_at; });
        car.m_odometer = std::move(readings);
    };
    return t;
}

// --- refuelling ---------------------------------------------------------------------

CSectionType RefuelSection()
{
    CSectionType t;
    t.type = SectionTag("FUEL");
    t.name = "tankování";
    t.present = [](const CCar& car) { return !car.m_refuels.empty(); };
    t.write = [](const CCar& car, CSectionWriter& out) {
        out.VarUInt(car.m_refuels.size());
        for (const CRefuel& r : car.m_refuels) {
            out.Int32(r.m_at);
            out.VarUInt(static_cast<std::uint64_t>(std::max<std::int64_t>(r.m_millilitres, 0)));
            out.VarUInt(static_cast<std::uint64_t>(std::max<std::int64_t>(r.m_price, 0)));
            out.Text(r.m_place);
            out.Byte(r.m_fullTank ? 1 : 0);
        }
    };
    t.plan = [](const CCar& car, std::uint64_t& size) {
        size = 10;
        for (const CRefuel& r : car.m_refuels)
            size += 4 + 10 + 10 + 10 + r.m_place.size() + 1;
        return std::any();
    };
    t.read = [](CCar& car, CSectionReader& in) {
        std::vector<CRefuel> refuels(in.Count(8));
        for (CRefuel& r : refuels) {
            r.m_at = in.Int32();
            const std::uint64_t ml = in.VarUInt();
            const std::uint64_t price = in.VarUInt();
            if (ml > static_cast<std::uint64_t>(kMaxMillilitres) ||
                price > static_cast<std::uint64_t>(kMaxPrice))
                throw CSectionError("množství nebo cena jsou mimo rozsah, který program dovoluje");
            r.m_millilitres = static_cast<std::int64_t>(ml);
            r.m_price = static_cast<std::int64_t>(price);
            r.m_place = in.Text();
            if (!CheckDetailText(r.m_place, kMaxPlace, "", false).empty())
                throw CSectionError("místo tankování je delší, než program dovoluje, nebo obsahuje řídicí znaky");
            const std::uint8_t flags = in.Byte();
            if (flags > 1)
                throw CSectionError("neznámý příznak tankování");
            r.m_fullTank = flags & 1;
        }
        in.ExpectEnd();
        std::stable_sort(refuels.begin(), refuels.end(),
                         [](const CRefuel& a, const CRefuel& b) { return a.m_at < b.m_at; });
        car.m_refuels = std::move(refuels);
    };
    return t;
}

// --- the keys of downloaded journeys -----------------------------------------------

CSectionType DownloadedKeysSection()
{
    CSectionType t;
    t.type = kDownloadedKeysTag;
    t.name = "paměť stažených jízd";
    t.present = [](const CCar& car) { return !car.m_downloaded.Empty(); };
    t.write = [](const CCar& car, CSectionWriter& out) {
        const std::vector<std::uint64_t>& keys = car.m_downloaded.Keys();
        out.Reserve(10 + keys.size() * 8);
        out.VarUInt(keys.size());
        for (std::uint64_t k : keys)
            out.UInt64(k);
    };
    t.plan = [](const CCar& car, std::uint64_t& size) {
        size = 10 + car.m_downloaded.Size() * 8;
        return std::any();
    };
    t.read = [](CCar& car, CSectionReader& in) {
        std::vector<std::uint64_t> keys(in.Count(8));
        for (std::uint64_t& k : keys)
            k = in.UInt64();
        in.ExpectEnd();
        if (!car.m_downloaded.Assign(std::move(keys)))
            throw CSectionError("klíče nejdou vzestupně");
    };
    return t;
}

} // namespace

const std::uint32_t kDownloadedKeysTag = SectionTag("DKEY");

std::vector<CSectionType> BuiltInSectionTypes()
{
    std::vector<CSectionType> types;
    types.push_back(CarSection());
    types.push_back(OdometerSection());
    types.push_back(RefuelSection());
    types.push_back(JourneyDetailsSectionType());
    types.push_back(HistorySectionType());
    types.push_back(DownloadedKeysSection());
    return types;
}
