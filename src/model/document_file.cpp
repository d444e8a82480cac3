#include "model/document_file.h"

#include <cstdio>
#include <stdexcept>
#include <new>

#include "fileio/inplace_copy.h"
#include "model/document_block.h"

const char kMsgUnexpectedFormat[] = "Unexpected file format.";
const char kMsgFailedToOpen[] = "Failed to open document.";
const char kMsgFailedToSave[] = "Failed to save document.";

const std::size_t kMaxDocumentSize = std::size_t(256) << 20;

namespace {

// Passes bytes on until more than cap would have been written; then it says
// so in overCap and throws, which ends the write before the cap is passed.
class CCappedSink : public IArchiveSink {
public:
    CCappedSink(IArchiveSink& to, std::uint64_t cap, bool& overCap) : m_to(to), m_left(cap), m_overCap(overCap) {}
    void Write(const char* data, std::size_t size) override
    {
        if (size > m_left) {
            m_overCap = true;
            throw std::length_error("the document would pass the size a document may have");
        }
        m_left -= size;
        m_to.Write(data, size);
    }

private:
    IArchiveSink& m_to;
    std::uint64_t m_left;
    bool& m_overCap;
};

// The bytes that every document begins with: the new-class tag, schema 0
// and the class name "CCar".
constexpr char kDocumentHead[] = "\xFF\xFF\x00\x00\x04\x00" "CCar";
constexpr std::string_view kHead(kDocumentHead, sizeof kDocumentHead - 1);

std::string TooBig(const std::string& path)
{
    char limit[32];
    std::snprintf(limit, sizeof limit, "%zu MB", kMaxDocumentSize >> 20);
    return WithPath("Soubor %1 je na dokument příliš velký (větší než ", path) + limit + ").";
}

std::size_t TextSize(const std::string& s)
{
    return s.size() + (s.size() < 0xFF ? 1 : s.size() < 0xFFFE ? 3 : 7);
}

} // namespace

LoadResult LoadDocumentFromBytes(std::string_view bytes)
{
    LoadResult r;
    if (bytes.empty()) {
        r.status = LoadResult::Status::Empty;
        return r;
    }
    try {
        CArchive ar(bytes.data(), bytes.size());
        r.car = ar.ReadCar();
        r.status = LoadResult::Status::Loaded;
    } catch (const CArchiveException&) {
        r.status = LoadResult::Status::ReadFailed;
        r.message = kMsgUnexpectedFormat;
    } catch (const std::bad_alloc&) {
        r.status = LoadResult::Status::ReadFailed;
        r.message = kMsgFailedToOpen;
    }
    return r;
}

LoadResult WithBlockSource(LoadResult r, const std::string& path)
{
    if (r.car && r.car->m_block.damage.Any()) {
        r.car->m_block.damage.source = path;
        r.car->m_block.damage.plannedRescue = RescueFileName(path);
    }
    return r;
}

namespace {

LoadResult LoadDocumentOnly(const std::string& path)
{
    // A file that does not begin as every document does is refused without
    // reading the rest.
    SBoundedRead read = ReadBoundedFile(path, kMaxDocumentSize, EReadAs::Document, kHead);
    LoadResult r;
    switch (read.status) {
    case SBoundedRead::Status::Read:
    case SBoundedRead::Status::HeadDiffers: // empty, or not a document
        return WithBlockSource(LoadDocumentFromBytes(read.bytes.View()), path);
    case SBoundedRead::Status::OpenFailed:
        r.status = LoadResult::Status::OpenFailed;
        r.message = read.message;
        return r;
    case SBoundedRead::Status::ReadFailed:
        r.message = read.message;
        break;
    case SBoundedRead::Status::TooBig:
        r.message = TooBig(path);
        break;
    case SBoundedRead::Status::NoMemory:
        r.message = kMsgFailedToOpen;
        break;
    }
    r.status = LoadResult::Status::ReadFailed;
    return r;
}

// Whether the file at path reads as a document with a car.
bool ReadsAsDocument(const std::string& path)
{
    return LoadDocumentOnly(path).status == LoadResult::Status::Loaded;
}

} // namespace

LoadResult LoadDocument(const std::string& path)
{
    LoadResult r = LoadDocumentOnly(path);
    // A save that wrote the file in place and was cut short leaves a copy of
    // what the file held before: it is named, when it is a document, also
    // when the file reads (a cut may leave the journeys whole and only the
    // data after them damaged).
    if (r.status != LoadResult::Status::OpenFailed) {
        const std::string copy = FindInPlaceCopy(path);
        if (!copy.empty() && ReadsAsDocument(copy))
            r.savedCopy = copy;
    }
    return r;
}

std::string SavedCopyMessage(const std::string& path, const std::string& copy)
{
    return WithPath("Ukládání dokumentu %1 bylo zřejmě přerušeno uprostřed zápisu. Kopie jeho předchozího "
                    "obsahu je v souboru ",
                    path) +
           copy + ".";
}

std::string WritingInPlaceMessage(const std::string& path, const std::string& copy)
{
    return WithPath("Složka dokumentu %1 nedovoluje vytvořit nový soubor, proto se dokument přepisuje přímo. "
                    "Jeho dosavadní obsah je do dokončení zápisu uložen v souboru ",
                    path) +
           copy + ".";
}

std::uint64_t DocumentSize(const CCar& car)
{
    std::uint64_t size = 10 + 16 + TextSize(car.m_plate) + 4;
    const CJourneyList& list = car.m_journeys;
    for (int i = 0; i < list.GetCount(); ++i) {
        if (const CJourney* ahead = list.GetAt(i + kPrefetchJourneys))
            PrefetchObject(ahead, sizeof(CJourney));
        const CJourney* j = list.GetAt(i);
        size += 2 + 1 + TextSize(j->m_destination) + TextSize(j->m_driver) + 12;
    }
    if (!car.m_journeys.IsEmpty())
        size += 12; // the first journey's class record instead of a tag
    return size;
}

std::string DocumentBytes(const CCar& car)
{
    // The bytes are written once, straight into the string, which takes its
    // memory at once: the journeys' exact size and what the block may take.
    const CBlockPlan plan = PlanDocumentBlock(car);
    std::string out;
    CArchive ar(out);
    ar.Reserve(static_cast<std::size_t>(DocumentSize(car) + plan.size));
    ar.SetBlockPlan(&plan);
    ar.WriteObject(car);
    ar.Flush();
    return out;
}

SaveResult SaveDocument(const std::string& path, const CCar& car,
                        const std::function<void(const std::string& copy)>& writingInPlace)
{
    // A document that could not be opened again is not written at all: the
    // file that is there stays.
    const auto tooBig = [&path] {
        char limit[32];
        std::snprintf(limit, sizeof limit, "%zu MB", kMaxDocumentSize >> 20);
        SaveResult big;
        big.status = SaveResult::Status::FileError;
        big.message = WithPath("Dokument %1 nelze uložit: byl by větší než ", path) + limit +
                      " a nešel by znovu otevřít. Soubor zůstává, jak byl.";
        return big;
    };
    // The journeys alone are counted before anything is written; the data
    // after them is counted as it is written (CCappedSink).
    if (DocumentSize(car) > kMaxDocumentSize)
        return tooBig();
    // Data after the journeys that could not be read goes to a file of its
    // own before the file that holds it is replaced.
    std::string notice, message;
    if (!RescueUnreadBlock(path, car, message, notice)) {
        SaveResult failed;
        failed.status = SaveResult::Status::FileError;
        failed.message = message;
        return failed;
    }
    SReplaceOptions options;
    options.writingInPlace = writingInPlace;
    // The copy an earlier write in place left is what to go back to as long
    // as the file itself cannot be read.
    // as long as it is there: only a save that completes (or the user)
    // removes it, never one that fails on the way.
    options.keepEarlierCopy = [](const std::string& earlier) { return ReadsAsDocument(earlier); };
    bool overCap = false;
    SaveResult r = WriteFileAtomically(
        path,
        [&car, &overCap](IArchiveSink& file) {
            CCappedSink sink(file, kMaxDocumentSize, overCap);
            CArchive ar(sink);
            ar.WriteObject(car);
            ar.Flush();
        },
        options);
    // A write stopped at the cap has left the file as it was (a new file is
    // never renamed over it; a file written in place is put back).
    if (overCap && !r.Ok())
        return tooBig();
    if (r.status == SaveResult::Status::OtherError)
        r.message = kMsgFailedToSave;
    if (r.Ok()) {
        r.notice = notice;
        // A copy a cut save left is done with once a save completes
        // (written in place, the write removed it already).
        if (const std::string left = FindInPlaceCopy(path); !left.empty())
            RemoveFile(left);
    }
    return r;
}
