#pragma once
// One curl_global_init per process, before any thread starts: every main (and test main) holds a
// CurlGlobal for its whole life. Not copyable.

namespace zelvane::platform {

class CurlGlobal {
public:
    CurlGlobal();
    ~CurlGlobal();
    CurlGlobal(const CurlGlobal&) = delete;
    CurlGlobal& operator=(const CurlGlobal&) = delete;
};

} // namespace zelvane::platform
