#pragma once
// Move-only owners of a libcurl easy handle and of a curl_slist header list, so every path (errors and
// exceptions included) releases them exactly once. The handle type is declared here as <curl/curl.h>
// declares it, so that this header does not bring curl into the headers of its users.
// A holder is used by one thread at a time, like the handle it owns.

typedef void CURL;
struct curl_slist;

namespace zelvane::platform {

class CurlEasy {
public:
    // A fresh easy handle; holds nothing when libcurl cannot make one.
    CurlEasy();
    ~CurlEasy();
    CurlEasy(CurlEasy&& other) noexcept;
    CurlEasy& operator=(CurlEasy&& other) noexcept;
    CurlEasy(const CurlEasy&) = delete;
    CurlEasy& operator=(const CurlEasy&) = delete;

    CURL* get() const { return handle_; }
    explicit operator bool() const { return handle_ != nullptr; }

private:
    CURL* handle_;
};

// Request header lines. The list must outlive every transfer of a handle it is set on.
class CurlHeaderList {
public:
    CurlHeaderList() = default;
    ~CurlHeaderList();
    CurlHeaderList(CurlHeaderList&& other) noexcept;
    CurlHeaderList& operator=(CurlHeaderList&& other) noexcept;
    CurlHeaderList(const CurlHeaderList&) = delete;
    CurlHeaderList& operator=(const CurlHeaderList&) = delete;

    // Adds one "Name: value" line; false (the list unchanged) when libcurl cannot.
    bool append(const char* line);
    curl_slist* get() const { return list_; }
    bool empty() const { return list_ == nullptr; }

private:
    curl_slist* list_ = nullptr;
};

} // namespace zelvane::platform
