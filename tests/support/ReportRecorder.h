#pragma once

#include <string>
#include <vector>

#include "datastore/FatalDataErrorReport.h"

// Records every fatal data error report and termination request of the data stores given it.
class ReportRecorder : public DataErrorPresenter {
public:
    struct Report {
        ReportOwner Owner;
        std::string Text;
        std::string Caption;
    };

    std::string Title() const override { return "ミルテア"; }
    void ShowErrorBox(ReportOwner owner, const std::string& text, const std::string& caption) override {
        reports_.push_back({owner, text, caption});
    }
    void RequestTermination() override { ++terminations_; }

    const std::vector<Report>& Reports() const { return reports_; }
    int Terminations() const { return terminations_; }

private:
    std::vector<Report> reports_;
    int terminations_ = 0;
};
