#pragma once

#include "datastore/FatalDataErrorReport.h"

// The data store's reports on a terminal: the fatal data error report is written to standard
// error, and its termination request is recorded so that the tool ends with status 2 once it has
// printed what it has.
class DataErrorRecorder : public DataErrorPresenter {
public:
    std::string Title() const override;
    void ShowErrorBox(ReportOwner owner, const std::string& textUtf8, const std::string& captionUtf8) override;
    void RequestTermination() override { terminationRequested_ = true; }

    bool Happened() const noexcept { return terminationRequested_; }

private:
    bool terminationRequested_ = false;
};
