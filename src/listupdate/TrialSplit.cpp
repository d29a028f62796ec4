#include "listupdate/TrialSplit.h"

#include "datastore/FatalDataErrorReport.h"
#include "datastore/SearchProgram.h"

namespace {

// Keeps the first report the data store makes, shows nothing and ends nothing: a failed trial split
// is the validation's answer, not a reason to end the program.
class ReportCatcher : public DataErrorPresenter {
public:
    std::string Title() const override { return {}; }
    // The report's first paragraph is the failure; the rest announces an ending that a trial does not have.
    void ShowErrorBox(ReportOwner, const std::string& textUtf8, const std::string&) override {
        if (report_.empty()) {
            report_ = textUtf8.substr(0, textUtf8.find("\n\n"));
        }
    }
    void RequestTermination() override {}

    const std::string& Report() const { return report_; }

private:
    std::string report_;
};

} // namespace

std::string TrialSplitReport(const FileSystem::Path& appDir) {
    ReportCatcher catcher;
    {
        SearchProgram store(catcher, appDir.native());
        if (catcher.Report().empty()) {
            store.SplitByPrefecture();
        }
    }
    return catcher.Report();
}
