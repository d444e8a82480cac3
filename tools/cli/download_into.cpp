#include "download_into.h"

#include <cstdio>
#include <cstring>
#include <functional>
#include <memory>
#include <optional>

#include "fileio/document_lock.h"
#include "fileio/rescue_file.h"
#include "model/car.h"
#include "model/document_block.h"
#include "model/document_file.h"
#include "model/history.h"
#include "model/journey_key.h"
#include "cli_history.h"

int AddToDocument(const std::string& path, const CCar& got, bool keepDuplicates, bool create, SAdded& counts)
{
    CDocumentLock lock;
    auto car = std::make_unique<CCar>();
    std::string problem;
    if (int err = lock.Acquire(path)) {
        problem = path + ": cannot be locked: " + std::strerror(err);
    } else {
        if (FileExists(path)) {
            LoadResult loaded = LoadDocument(path);
            if (loaded.Failed())
                problem = loaded.message;
            else if (loaded.car) // a zero-length file keeps the default car
                car = std::move(loaded.car);
            if (car->m_block.damage.Any())
                std::fprintf(stderr, "jizdopis-cli: %s\n", BlockDamageMessage(car->m_block.damage, path, false).c_str());
            NoteLostHistory(path, *car);
        }
    }
    // The journeys filed are one entry of the history: how many, and a
    // digest of their keys; those of a closed period are named in it.
    CFilingLog filing(*car);
    car->m_filing = &filing;
    {
        std::optional<CKnownJourneys> known;
        if (!keepDuplicates)
            known.emplace(*car);
        for (const auto& journey : got.m_journeys) {
            if (known && known->Contains(*journey)) {
                ++counts.already;
                continue;
            }
            car->InsertSorted(std::make_unique<CJourney>(*journey));
            ++counts.added;
        }
    }
    car->m_filing = nullptr;
    filing.Record(*car);
    car->Recount();
    if (problem.empty() && counts.added == 0 && !create)
        return 0;
    if (problem.empty()) {
        SaveResult saved = SaveDocument(path, *car);
        if (saved.Ok()) {
            RememberSavedHead(path, *car);
            if (!saved.notice.empty())
                std::fprintf(stderr, "jizdopis-cli: %s\n", saved.notice.c_str());
            std::fprintf(stderr, "jizdopis-cli: %s: %d journeys\n", path.c_str(), car->m_journeys.GetCount());
            return 0;
        }
        problem = saved.message;
    }
    std::fprintf(stderr, "jizdopis-cli: %s\n", problem.c_str());
    const std::string rescue = WriteRescueFile(path, [&car](IByteSink& sink) {
        CArchive ar(sink);
        ar.WriteObject(*car);
        ar.Flush();
    });
    if (rescue.empty()) {
        std::fprintf(stderr, "jizdopis-cli: the %d downloaded journeys could not be saved anywhere\n",
                     got.m_journeys.GetCount());
    } else {
        std::fprintf(stderr, "jizdopis-cli: %s not changed; the %d downloaded journeys are saved with it in %s\n",
                     path.c_str(), got.m_journeys.GetCount(), rescue.c_str());
    }
    return 1;
}

int ChangeDocument(const std::string& path, const std::function<int(CCar&)>& change)
{
    CDocumentLock lock;
    if (int err = lock.Acquire(path)) {
        std::fprintf(stderr, "jizdopis-cli: %s: cannot be locked: %s\n", path.c_str(), std::strerror(err));
        return 1;
    }
    LoadResult loaded = LoadDocument(path);
    if (loaded.Failed()) {
        std::fprintf(stderr, "jizdopis-cli: %s\n", loaded.message.c_str());
        return 1;
    }
    std::unique_ptr<CCar> car = loaded.car ? std::move(loaded.car) : std::make_unique<CCar>();
    if (car->m_block.damage.Any())
        std::fprintf(stderr, "jizdopis-cli: %s\n", BlockDamageMessage(car->m_block.damage, path, false).c_str());
    NoteLostHistory(path, *car);
    const std::size_t entries = car->m_history.entries.size();
    if (int status = change(*car))
        return status;
    if (car->m_history.entries.size() == entries)
        return 0; // nothing changed: the file stays as it is
    const SaveResult saved = SaveDocument(path, *car);
    if (!saved.Ok()) {
        std::fprintf(stderr, "jizdopis-cli: %s\n", saved.message.c_str());
        return 1;
    }
    if (!saved.notice.empty())
        std::fprintf(stderr, "jizdopis-cli: %s\n", saved.notice.c_str());
    RememberSavedHead(path, *car);
    return 0;
}
