#pragma once

#include <cstddef>
#include <list>
#include <memory>
#include <string>
#include <unordered_map>

#include "datastore/RecordLines.h"
#include "platform/FileSystem.h"

// The prefecture files the lookups have read, kept with the stamp of the version read. Every
// load opens the file again, so it fails where a fresh read fails; only a file whose stamp shows
// the same settled version is not read and indexed again. The files kept are bounded in size;
// the least recently used go first.
class PrefectureFileCache {
public:
    // The record lines of the file name in the folder. Throws EFOpenError as a read would.
    std::shared_ptr<const RecordLines> Load(int folder, const std::string& name, const std::string& shownPath,
                                            FileSystem::Links links = FileSystem::Links::Follow);

private:
    struct Entry {
        FileSystem::FileStamp Stamp;
        std::shared_ptr<const RecordLines> Lines;
        std::size_t Bytes = 0;
        std::list<std::string>::iterator Use;
    };
    void Keep(const std::string& name, Entry entry);

    std::unordered_map<std::string, Entry> entries_;
    // Names from the most to the least recently used.
    std::list<std::string> uses_;
    std::size_t bytes_ = 0;
};
