/*
 * Refuses an output that is the same file as either list, comparing files and not path texts; an
 * empty path for the ordinary codes is not compared.
 */
#include "DataListOutput.h"

#include "datastore/AddressListLocation.h"

namespace DataListOutput {

std::string Problem(const DataLocation& location, const FileSystem::Path& output) {
    const std::string addressList = AddressListPath(location);
    if (FileSystem::SameFile(output, location.ListPath) ||
        (!addressList.empty() && FileSystem::SameFile(output, addressList))) {
        return "--output: ミルテアが読む郵便番号の一覧です。別の名前を指定してください。(the output is a postal-code "
               "list in use)";
    }
    return {};
}

} // namespace DataListOutput
