#include "listupdate/ListReplacement.h"

#include <cerrno>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include "listupdate/AboutText.h"
#include "listupdate/ListUpdateError.h"
#include "platform/Exception.h"
#include "platform/FileSystem.h"

namespace {

const std::string Heading = "データを置き換えられません。";

// A system call failed: errno says why.
[[noreturn]] void Fail(const AnsiString& path, const std::string& what) {
    const int error = errno;
    throw EListUpdateError(Heading + "ファイル " + FileSystem::FullPath(path) + " を" + what + "できません。" +
                           SystemErrorText(error));
}

// Writes the file under its name, which must not exist yet, and flushes it to disk.
void WriteSynced(const AnsiString& path, std::string_view bytes) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd < 0) {
        Fail(path, "作成");
    }
    while (!bytes.empty()) {
        const ssize_t written = ::write(fd, bytes.data(), bytes.size());
        if (written < 0 && errno == EINTR) {
            continue;
        }
        if (written < 0) {
            const int error = errno;
            ::close(fd);
            errno = error;
            Fail(path, "書き込み");
        }
        bytes.remove_prefix(static_cast<std::size_t>(written));
    }
    if (::fsync(fd) != 0) {
        const int error = errno;
        ::close(fd);
        errno = error;
        Fail(path, "書き込み");
    }
    if (::close(fd) != 0) {
        Fail(path, "書き込み");
    }
}

// A second name for the file; a copy, flushed, where the file system has no hard links.
void LinkOrCopy(const AnsiString& from, const AnsiString& to) {
    if (::link(from.c_str(), to.c_str()) == 0) {
        return;
    }
    if (errno != EPERM && errno != EXDEV && errno != ENOTSUP && errno != EMLINK) {
        Fail(from, "保存");
    }
    WriteSynced(to, FileSystem::ReadFile(from));
}

void Rename(const AnsiString& from, const AnsiString& to) {
    if (::rename(from.c_str(), to.c_str()) != 0) {
        Fail(to, "置き換え");
    }
}

void SyncFolder(const AnsiString& folder) {
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

// The temporary names of one replacement, removed at the end when they are still there.
class TemporaryNames {
public:
    explicit TemporaryNames(const AnsiString& folder) {
        const std::string suffix = ".new." + std::to_string(::getpid());
        List = folder + "/JIGYOSYO.CSV" + suffix;
        About = folder + "/about.dat" + suffix;
        Previous = folder + "/JIGYOSYO.previous.CSV" + suffix;
    }
    ~TemporaryNames() {
        for (const AnsiString* name : {&List, &About, &Previous}) {
            ::unlink(name->c_str());
        }
    }
    TemporaryNames(const TemporaryNames&) = delete;
    TemporaryNames& operator=(const TemporaryNames&) = delete;

    AnsiString List;
    AnsiString About;
    AnsiString Previous;
};

} // namespace

ListReplacement::ListReplacement(AnsiString dataFolder) : folder_(std::move(dataFolder)) {}

void ListReplacement::Step(ReplacementStep step) {
    if (hook_) {
        hook_(step);
    }
}

void ListReplacement::Replace(std::string_view listBytes, const AnsiString& dataLine) {
    try {
        ReplaceFiles(listBytes, dataLine);
    } catch (const EListUpdateError&) {
        throw;
    } catch (const Exception& error) {
        throw EListUpdateError(Heading + error.Message());
    }
}

void ListReplacement::ReplaceFiles(std::string_view listBytes, const AnsiString& dataLine) {
    const TemporaryNames temporary(folder_);
    // Names left by an earlier replacement of this process that was killed are cleared first.
    ::unlink(temporary.List.c_str());
    ::unlink(temporary.About.c_str());
    ::unlink(temporary.Previous.c_str());

    Step(ReplacementStep::WriteList);
    WriteSynced(temporary.List, listBytes);

    Step(ReplacementStep::WriteAbout);
    const bool hasAbout = FileSystem::Exists(Path(AboutName));
    if (hasAbout) {
        WriteSynced(temporary.About, WithDataLine(FileSystem::ReadFile(Path(AboutName)), dataLine));
    }

    Step(ReplacementStep::KeepPrevious);
    const bool hasList = FileSystem::Exists(Path(ListName));
    if (hasList) {
        LinkOrCopy(Path(ListName), temporary.Previous);
        Rename(temporary.Previous, Path(PreviousName));
    }

    Step(ReplacementStep::PlaceList);
    Rename(temporary.List, Path(ListName));

    try {
        Step(ReplacementStep::PlaceAbout);
        if (hasAbout) {
            Rename(temporary.About, Path(AboutName));
        }
    } catch (...) {
        // The list and its description go together: the current list goes back in place.
        if (hasList) {
            LinkOrCopy(Path(PreviousName), temporary.Previous);
            Rename(temporary.Previous, Path(ListName));
        }
        throw;
    }

    Step(ReplacementStep::SyncFolder);
    SyncFolder(folder_);
}
