#include <algorithm>
#include <cctype>

#include "listupdate/Download.h"

// What the tool needs of the download without libcurl, which only the download helper loads.
namespace Download {

bool IsWebAddress(const std::string& text) {
    std::string start = text.substr(0, 8);
    std::transform(start.begin(), start.end(), start.begin(), [](unsigned char c) { return std::tolower(c); });
    return start.starts_with("https://") || start.starts_with("http://");
}

std::string MovedText(const std::string& url) {
    return "日本郵便のダウンロードのアドレスが変わったのかもしれません。日本郵便のサイトで新しいアドレスを確かめて、"
           "取得先に指定してください。（試したアドレス: " +
           url + "）";
}

std::string AddressListAddress(const std::string& businessUrl) {
    const std::string tail = "/office/zip/jigyosyo.zip";
    if (!businessUrl.ends_with(tail)) {
        return {};
    }
    return businessUrl.substr(0, businessUrl.size() - tail.size()) + "/kogaki/zip/ken_all.zip";
}

} // namespace Download
