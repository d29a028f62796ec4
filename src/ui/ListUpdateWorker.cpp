#include "ui/ListUpdateWorker.h"

#include <QFile>
#include <chrono>

#include "editions/UpdateEditions.h"
#include "listupdate/BundledSamples.h"
#include "listupdate/ListReplacement.h"
#include "listupdate/ListSource.h"
#include "listupdate/ListUpdateError.h"
#include "platform/Exception.h"
#include "ui/AnsiText.h"

namespace {

// about.dat says the sample until its second line is rewritten: a real list put in place by hand
// under it is not the sample, and the sample is the sample whatever about.dat says.
QString EditionInUse(const UpdateTarget& target, const std::optional<AnsiString>& line, bool sample,
                     std::optional<std::size_t> records) {
    const QString text = line ? FromAnsi(*line) : QString();
    if (sample) {
        return QStringLiteral("データ：同梱の見本");
    }
    if (line && !text.contains(QStringLiteral("同梱の見本"))) {
        return text;
    }
    if (const EditionDate date = UpdateEditions::InUseDate(target, ListKinds::Establishments()); date.Known()) {
        return FromAnsi(EditionText(date, records.value_or(0)));
    }
    return line ? QStringLiteral("データ：版は不明です（同梱の見本ではありません）")
                : QStringLiteral("データベース情報は不明です！");
}

} // namespace

ListUpdateWorker::ListUpdateWorker(UpdateTarget target, QObject* receiver, Callbacks callbacks)
    : target_(std::move(target)), receiver_(receiver), callbacks_(std::move(callbacks)),
      context_(std::make_unique<QObject>()) {
    context_->moveToThread(&thread_);
    thread_.setObjectName(QStringLiteral("ListUpdateWorker"));
    thread_.start();
}

ListUpdateWorker::~ListUpdateWorker() {
    Cancel();
    thread_.quit();
    thread_.wait();
}

void ListUpdateWorker::CheckFile(const QString& path, const EditionDate& stated) {
    // The file system's own name for the file, as every path is kept.
    const FileSystem::Path nativePath = QFile::encodeName(path).toStdString();
    Start([nativePath, stated] {
        return ListSourceReader::WithStatedDate(ListSourceReader::ReadFile(nativePath), stated);
    });
}

void ListUpdateWorker::ReadCurrent() {
    const FileSystem::Path folder = target_.CurrentFolder();
    QMetaObject::invokeMethod(
        context_.get(),
        [this, folder] {
            CurrentListInfo current;
            bool sample = false;
            try {
                std::string bytes = FileSystem::ReadFile(folder / ListReplacement::ListName);
                sample = BundledSamples::IsSample(bytes);
                current.Records = RecordsOfBytes(std::move(bytes)).size();
            } catch (const Exception&) {
            }
            current.Edition = EditionInUse(target_, ListReplacement::DataLineInUse(folder), sample, current.Records);
            Post([this, current] { callbacks_.Current(current); });
        },
        Qt::QueuedConnection);
}

// libcurl reports progress many times a second; the window is told at most every 60 ms, and of
// the last bytes.
void ListUpdateWorker::Download(const std::string& url) {
    Start([this, url] {
        Download::Request request;
        request.Url = url;
        request.OnProgress = [this, told = std::chrono::steady_clock::time_point()](std::uint64_t received,
                                                                                    std::uint64_t total) mutable {
            const auto now = std::chrono::steady_clock::now();
            if (now - told >= std::chrono::milliseconds(60) || (total > 0 && received == total)) {
                told = now;
                Post([this, received, total] { callbacks_.Progress(received, total); });
            }
            return !cancelled_;
        };
        return ListImport::DownloadSource(request);
    });
}

void ListUpdateWorker::Start(std::function<ListSource()> read) {
    cancelled_ = false;
    QMetaObject::invokeMethod(
        context_.get(), [this, read = std::move(read)] { Run(read); }, Qt::QueuedConnection);
}

// A cancel that comes after the download has ended still stops the job before its result is shown.
void ListUpdateWorker::Run(const std::function<ListSource()>& read) {
    try {
        ListSource source = read();
        // The list of ordinary codes is told apart by its first record, whatever the file's name.
        if (AddressListImport::IsAddressList(source.Bytes)) {
            CheckedAddressList checked = AddressListImport::Check(std::move(source), target_);
            checked.CurrentEdition = UpdateEditions::InUseDate(target_, ListKinds::OrdinaryCodes());
            auto list = std::make_shared<const CheckedAddressList>(std::move(checked));
            if (cancelled_) {
                throw EListUpdateCancelled();
            }
            Post([this, list] { callbacks_.AddressChecked(list); });
            return;
        }
        auto list = std::make_shared<const CheckedList>(
            ListImport::Check(std::move(source), target_, [this] { return cancelled_.load(); }));
        if (cancelled_) {
            throw EListUpdateCancelled();
        }
        Post([this, list] { callbacks_.Checked(list); });
    } catch (const EListUpdateCancelled& cancelled) {
        const QString message = QString::fromStdString(cancelled.Message());
        Post([this, message] { callbacks_.Failed(message, true); });
    } catch (const Exception& error) {
        const QString message = QString::fromStdString(error.Message());
        Post([this, message] { callbacks_.Failed(message, false); });
    } catch (const std::exception&) {
        Post([this] { callbacks_.Failed(QStringLiteral("データを確かめられませんでした。"), false); });
    }
}

void ListUpdateWorker::Post(std::function<void()> call) {
    QMetaObject::invokeMethod(receiver_, std::move(call), Qt::QueuedConnection);
}
