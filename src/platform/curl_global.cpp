/*
 * Holds libcurl's process-wide setup: init on construction, cleanup on destruction.
 */
#include "platform/curl_global.h"

#include <curl/curl.h>

namespace zelvane::platform {

CurlGlobal::CurlGlobal() { curl_global_init(CURL_GLOBAL_DEFAULT); }
CurlGlobal::~CurlGlobal() { curl_global_cleanup(); }

} // namespace zelvane::platform
