#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include <QString>
#include <QThread>

#include "listupdate/AddressListImport.h"
#include "listupdate/ListImport.h"
#include "listupdate/UpdateTarget.h"
#include "platform/AnsiString.h"

// What ListUpdateWorker::ReadCurrent() found: what the list in use is, as the dialog says it (the
// bundled sample told by its content, else the data line of about.dat when it describes the list, else
// its edition kept in the store), and the number of the list's records when it could be read.
struct CurrentListInfo {
    QString Edition;
    std::optional<std::size_t> Records;
};

// Reads or downloads a new list and checks it against the data folder's current one on one thread
// of its own, kept for all the jobs, so the window stays responsive; reads the current list there
// too. Each check ends in exactly one of Checked, AddressChecked and Failed, each reading of the current list in
// Current; every callback runs on the receiver's thread, and none after the receiver has gone.
class ListUpdateWorker {
public:
    struct Callbacks {
        // At most about twenty times a second, and once more at the end of the transfer.
        std::function<void(std::uint64_t received, std::uint64_t total)> Progress;
        std::function<void(std::shared_ptr<const CheckedList> list)> Checked;
        // The Japanese message; cancelled when the person stopped the job.
        std::function<void(const QString& message, bool cancelled)> Failed;
        std::function<void(const CurrentListInfo& current)> Current;
        // In place of Checked when the new list is Japan Post's list of ordinary codes (KEN_ALL).
        std::function<void(std::shared_ptr<const CheckedAddressList> list)> AddressChecked;
    };

    ListUpdateWorker(UpdateTarget target, QObject* receiver, Callbacks callbacks);
    // Cancels a running download and waits for the job to end.
    ~ListUpdateWorker();
    ListUpdateWorker(const ListUpdateWorker&) = delete;
    ListUpdateWorker& operator=(const ListUpdateWorker&) = delete;

    // Reads the list in use and its about.dat, which takes a while for a long list.
    void ReadCurrent();
    // A ZIP or CSV file, by its native path, with the edition date stated for a CSV file (unknown
    // when none is).
    void CheckFile(const QString& path, const EditionDate& stated);
    void Download(const std::string& url);
    // Stops a download at its next progress step, a check between its steps.
    void Cancel() { cancelled_ = true; }

private:
    void Start(std::function<ListSource()> read);
    void Run(const std::function<ListSource()>& read);
    void Post(std::function<void()> call);

    UpdateTarget target_;
    QObject* receiver_;
    Callbacks callbacks_;
    std::atomic<bool> cancelled_{false};
    QThread thread_;
    std::unique_ptr<QObject> context_;
};
