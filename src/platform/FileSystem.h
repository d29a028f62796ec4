#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include <sys/stat.h>
#include <sys/types.h>

#include "AnsiString.h"
#include "Exception.h"
#include "SystemCalls.h"

// File access by the file system's own paths (bytes as the file system names its files, UTF-8
// on the systems the program is meant for), so any folder a user can create works. Text that
// comes as ANSI byte strings is converted to such names before it becomes part of a path.
// The functions ending in At work on a name inside a folder held open by its descriptor, so a
// folder put in the place of the opened one later cannot redirect them; their messages name the
// path given for showing.
namespace FileSystem {

inline constexpr char PathDelim = '/';

// A file-system path: the file system's own bytes, never converted. Text paths convert to it.
using Path = std::filesystem::path;

// Whether a symbolic link in a file's place is followed. A file in a folder another user could
// have prepared is never reached through one.
enum class Links { Follow, Refuse };
// Whether a write must outlast a crash of the machine. A cache that a restart clears anyway is
// not flushed to the disk: flushing each of its files would make every start many times slower.
enum class Durability { Lasting, UntilRestart };
// Who may read what a write creates: as the umask allows (a new file 0666 less the umask, folders
// 0755 at most; a file replaced keeps its own mode), or the user alone (files 0600, folders 0700)
// whatever the umask.
enum class Access { Shared, Private };

// The ANSI path as a name the file system understands (UTF-8).
std::string NativePath(const AnsiString& ansiPath);
// A native (UTF-8) path as an ANSI path.
AnsiString AnsiPath(std::string_view nativePath);
// The path made absolute against the current directory, for messages.
std::string FullPath(const Path& path);

// The errors for a file that cannot be opened or created, naming its full path: the one place
// that makes the path shown in these messages.
EFOpenError OpenError(const Path& path, int error);
EFCreateError CreateError(const Path& path, int error);

// The folder of the running executable, without trailing separator (the root keeps its own).
std::string ExecutableDir();

// Reads a whole regular file (a link to one is followed). Throws EFOpenError when it cannot be
// opened or read, or is no regular file; a FIFO or device is refused without waiting on it.
std::string ReadFile(const Path& path, Links links = Links::Follow);
std::string ReadFileAt(int folder, const std::string& name, const Path& shownPath, Links links = Links::Follow);
// What tells one version of a file from another: its identity, size, and modification and
// change times. Settled when the file was read clearly after its last change, so that a change
// made later cannot leave the same times behind.
struct FileStamp {
    unsigned long long Device = 0;
    unsigned long long Inode = 0;
    long long Size = -1;
    long long Modified = 0;
    long long Changed = 0;
    bool Settled = false;
    bool SameFile(const FileStamp& other) const noexcept {
        return Device == other.Device && Inode == other.Inode && Size == other.Size && Modified == other.Modified &&
               Changed == other.Changed;
    }
};
// Opens the file as ReadFileAt does, with the same errors; reads it only when it is not the
// settled version the stamp describes, which is told without opening the file. Returns true and
// updates the stamp when it read it.
bool ReadFileAtIfChanged(int folder, const std::string& name, const Path& shownPath, FileStamp& stamp,
                         std::string& bytes, Links links = Links::Follow);
// The stamp of the file at the path (a link is followed); Size stays -1 when it cannot be read.
FileStamp StampOfFile(const Path& path) noexcept;
// Writes a whole file through a temporary file in the same folder, flushed to the disk before an
// atomic rename puts it in place (and the rename flushed after), so a reader sees either the old
// or the new content, even after a crash. With Durability::UntilRestart nothing is flushed: the
// rename still makes the content whole for every reader while the machine runs. Temporary names
// are random and never reused. A link in the file's place is replaced, never followed; a folder,
// device or FIFO there is refused before anything is written. The file keeps the mode of the
// regular file it replaces (see Access). Throws EFCreateError on failure.
void WriteFileAtomic(const Path& path, std::string_view bytes, Access access = Access::Shared,
                     const SystemCalls& calls = SystemCalls::Real());
void WriteFileAtomicAt(int folder, const std::string& name, std::string_view bytes, const Path& shownPath,
                       Access access = Access::Shared, const SystemCalls& calls = SystemCalls::Real(),
                       Durability durability = Durability::Lasting);
// A file written in pieces, as WriteFileAtomic writes a whole one (which is written through it):
// through a temporary file in the same folder, flushed and renamed into place by Commit, so a long
// output costs no memory for its bytes and a reader never sees it half-written. Dropped without
// Commit, it removes its temporary file and leaves what was at the path. The temporary file is the
// user's alone (0600) and locked while it is written; the leftovers of writers killed half-way in
// the same folder are removed first. Throws EFCreateError on failure.
class AtomicFile {
public:
    explicit AtomicFile(const Path& path, Access access = Access::Shared,
                        const SystemCalls& calls = SystemCalls::Real());
    // The named file in a folder held open by the caller, which keeps it open until this is gone;
    // messages name shownPath.
    AtomicFile(int folder, const std::string& name, const Path& shownPath, Access access = Access::Shared,
               const SystemCalls& calls = SystemCalls::Real(), Durability durability = Durability::Lasting);
    ~AtomicFile();
    AtomicFile(const AtomicFile&) = delete;
    AtomicFile& operator=(const AtomicFile&) = delete;

    void Write(std::string_view bytes);
    void Commit();
    // The temporary file as a path this process may open, for a library that writes only to a
    // named file; its bytes then come from that library alone, none through Write.
    std::string ProcessPath() const;

private:
    void CreateTemporaryFile();
    int PlaceError() const;
    int GiveMode(int fd) const;
    void WriteOut(std::string_view bytes);
    void Abandon() noexcept;
    [[noreturn]] void Fail(int error);

    Path shownPath_;
    Access access_;
    const SystemCalls& calls_;
    Durability durability_ = Durability::Lasting;
    bool ownsFolder_ = false;
    int folder_ = -1;
    int file_ = -1;
    std::string name_;
    std::string temporary_;
    std::string buffer_;
};

// Removes the temporary files that a writer killed half-way left in the folder: those of its
// names that no living writer holds locked, however recent.
void RemoveStaleTemporaries(int folder) noexcept;

// Throws EFCreateError, as AtomicFile does, when a write to the path would replace something that
// is no regular file: a folder (also a path ending in a separator), a device or a FIFO.
void CheckReplaceable(const Path& path);
// True when both paths name one existing file, however they are written: through "..", a
// symbolic link or a second hard link.
bool SameFile(const Path& a, const Path& b) noexcept;

// True when something exists at the path (a dangling symbolic link counts).
bool Exists(const Path& path) noexcept;
// Creates one folder level. Returns 0, or the errno value when it could not be made; a folder
// already there counts as made.
int CreateFolder(const Path& path, Access access = Access::Shared) noexcept;
// Who may read what is made inside the folder: the user alone where the folder lets no one else in
// (the user's data folder, 0700), as the umask allows elsewhere (a folder shared with other users).
Access AccessWithin(const Path& folder) noexcept;
// The names in the open folder, "." and ".." left out.
std::vector<std::string> FolderNames(int folder);
// Creates every missing folder of the absolute path; those it creates are the user's alone
// (0700) whatever the umask. Returns 0, or the errno value of the first folder that could not be
// made; a folder already there counts as made.
int MakeFolders(const Path& path, const SystemCalls& calls = SystemCalls::Real()) noexcept;
// The one rule for what the program reads from its cache and data folders: a real folder or
// regular file (never a symbolic link), of the user's own (or, where the installed data may be
// read, root's), that no one else may write into. Who may own it:
enum class Owners { User, UserOrRoot };
// Why a file or folder of that status (from lstat, or fstat of what was opened without following
// a link) breaks the rule, in Japanese ("ほかの利用者も書き込めます"); empty when it keeps it.
std::string UntrustedReason(const struct ::stat& status, bool folder, Owners owners = Owners::User);
// Why a folder cannot be trusted with the user's files, by that rule: it is a symbolic link or no
// folder, belongs to another user, or others may write into it. Empty when it can be trusted or
// does not exist.
std::string UntrustedFolderReason(const Path& path, Owners owners = Owners::User);
// Removes a folder and everything in it without following symbolic links. Returns false when
// something could not be removed; never throws.
bool RemoveTree(const Path& path) noexcept;
// Removes everything inside the open folder, never following a symbolic link. Returns false
// when something could not be removed; never throws.
bool RemoveContentsAt(int folder) noexcept;

} // namespace FileSystem
