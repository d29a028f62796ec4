#include "ui/ListUpdateWorker.h"

#include "listupdate/ListSource.h"
#include "listupdate/ListUpdateError.h"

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

void ListUpdateWorker::CheckFile(const QString& path) {
    // The file system's own name for the file (UTF-8), as every path is kept.
    const std::string nativePath = path.toStdString();
    Start([nativePath] { return ListSourceReader::ReadFile(nativePath); });
}

void ListUpdateWorker::Download(const std::string& url) {
    Start([this, url] {
        Download::Request request;
        request.Url = url;
        request.OnProgress = [this](std::uint64_t received, std::uint64_t total) {
            Post([this, received, total] { callbacks_.Progress(received, total); });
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
        auto list = std::make_shared<const CheckedList>(
            ListImport::Check(read(), target_, [this] { return cancelled_.load(); }));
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
