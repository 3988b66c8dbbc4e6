/*
 * Destructors and moves of the curl owners: a moved-from holder keeps null, so exactly one owner
 * frees each handle or list.
 */
#include "platform/curl_handle.h"

#include <curl/curl.h>

#include <utility>

namespace zelvane::platform {

CurlEasy::CurlEasy() : handle_(curl_easy_init()) {}

CurlEasy::~CurlEasy() {
    if (handle_)
        curl_easy_cleanup(handle_);
}

CurlEasy::CurlEasy(CurlEasy&& other) noexcept : handle_(std::exchange(other.handle_, nullptr)) {}

// The old handle is cleaned up before taking the other's; the self check keeps a handle from
// freeing itself.
CurlEasy& CurlEasy::operator=(CurlEasy&& other) noexcept {
    if (this != &other) {
        if (handle_)
            curl_easy_cleanup(handle_);
        handle_ = std::exchange(other.handle_, nullptr);
    }
    return *this;
}

// Runs on a null list too, as for a default or moved-from holder; curl_slist_free_all takes null.
CurlHeaderList::~CurlHeaderList() {
    curl_slist_free_all(list_);
}

CurlHeaderList::CurlHeaderList(CurlHeaderList&& other) noexcept : list_(std::exchange(other.list_, nullptr)) {}

CurlHeaderList& CurlHeaderList::operator=(CurlHeaderList&& other) noexcept {
    if (this != &other) {
        curl_slist_free_all(list_);
        list_ = std::exchange(other.list_, nullptr);
    }
    return *this;
}

bool CurlHeaderList::append(const char* line) {
    // curl_slist_append gives null on failure and leaves the old list alone; keep it rather than leak it.
    curl_slist* longer = curl_slist_append(list_, line);
    if (!longer)
        return false;
    list_ = longer;
    return true;
}

} // namespace zelvane::platform
