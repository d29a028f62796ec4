#include "listupdate/ListImport.h"

// In a file of its own: only what downloads in-process (the window, the download helper) links
// libcurl through it.
namespace ListImport {

ListSource DownloadSource(const Download::Request& request) {
    return FromDownload(Download::Fetch(request), request.Url);
}

} // namespace ListImport
