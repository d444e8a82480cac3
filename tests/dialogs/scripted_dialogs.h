#pragma once
#include <functional>
#include <vector>

#include "dialogs/journey_dialogs.h"

// Dialogs answered by the test: each answer sees the values the dialog
// opened with, may change them, and returns true for OK, false for Cancel.
// Everything the dialogs were opened with is recorded.
class ScriptedDialogs : public IDialogRunner {
public:
    std::function<bool(CNewJrnDlgData&)> newJourney = [](CNewJrnDlgData&) { return true; };
    std::function<bool(CConfigDlgData&)> config = [](CConfigDlgData&) { return true; };

    std::vector<CNewJrnDlgData> openedNew;
    std::vector<CConfigDlgData> openedConfig;
    std::vector<CInfoJourneyData> shownInfo;

    bool RunNewJourney(CNewJrnDlgData& data) override
    {
        openedNew.push_back(data);
        return newJourney(data);
    }
    bool RunConfig(CConfigDlgData& data) override
    {
        openedConfig.push_back(data);
        return config(data);
    }
    void RunInfo(const CInfoJourneyData& data) override { shownInfo.push_back(data); }
};
