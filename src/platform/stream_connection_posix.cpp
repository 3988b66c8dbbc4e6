/*
 * Gives the client a raw byte stream on Linux through libcurl. open has curl connect, doing TLS
 * when secure, to a URL in connect-only mode, then copies the socket curl holds. send and receive
 * go through curl_easy_send and curl_easy_recv so TLS stays inside curl, while wait polls the
 * copied socket directly. open must succeed first, since the socket is CURL_SOCKET_BAD until then.
 */
#include "platform/stream_connection.h"

#include "platform/curl_handle.h"

#include <curl/curl.h>

#include <algorithm>
#include <poll.h>

namespace zelvane::platform {

// The curl handle owns the connection; socket is a copy kept only for poll and is never closed
// here.
struct StreamConnection::Impl {
    CurlEasy easy;
    curl_socket_t socket = CURL_SOCKET_BAD;
};

namespace {

base::Status failed(std::string why) {
    return base::fail(base::Failure::Network, std::move(why));
}

} // namespace

StreamConnection::StreamConnection() : impl_(std::make_unique<Impl>()) {}

StreamConnection::~StreamConnection() = default;

base::Status StreamConnection::open(const std::string& host, const std::string& port, bool secure,
                                   long long timeoutMs) {
    if (!impl_->easy)
        return failed("cannot create a connection handle");
    CURL* easy = impl_->easy.get();
    // Only the connection (and TLS when secure) comes from curl; what travels on it is the caller's.
    const std::string endpoint =
        std::string(secure ? "https://" : "http://") + host + (port.empty() ? "" : ":" + port) + "/";
    // Clamped so the value fits a long and is never 0, which curl reads as no limit: e.g. 0 or -5
    // becomes 1 ms.
    const long limit = static_cast<long>(std::clamp<long long>(timeoutMs, 1, 0x7fffffff));
    curl_easy_setopt(easy, CURLOPT_URL, endpoint.c_str());
    curl_easy_setopt(easy, CURLOPT_CONNECT_ONLY, 1L);
    curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT_MS, limit);
    // The whole perform, TLS handshake included, also stays within the limit.
    curl_easy_setopt(easy, CURLOPT_TIMEOUT_MS, limit);
    // Keeps curl from using signals for its timeouts, which other threads of the program could
    // receive.
    curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
    // A proxy from the environment would receive the caller's bytes meant for the endpoint itself.
    curl_easy_setopt(easy, CURLOPT_PROXY, "");
    const CURLcode rc = curl_easy_perform(easy);
    if (rc != CURLE_OK)
        return failed(std::string("cannot connect: ") + curl_easy_strerror(rc));
    curl_socket_t socket = CURL_SOCKET_BAD;
    // ACTIVESOCKET is the connect-only connection's socket; without one there is nothing for wait
    // to poll.
    if (curl_easy_getinfo(easy, CURLINFO_ACTIVESOCKET, &socket) != CURLE_OK || socket == CURL_SOCKET_BAD)
        return failed("no socket after connecting");
    impl_->socket = socket;
    return {};
}

StreamConnection::Io StreamConnection::send(const char* data, std::size_t size, std::size_t& sent, std::string& why) {
    sent = 0;
    // Done can leave sent below size; on Again nothing went out, and the caller waits with
    // wait(true, ...) and tries again.
    const CURLcode rc = curl_easy_send(impl_->easy.get(), data, size, &sent);
    if (rc == CURLE_OK)
        return Io::Done;
    if (rc == CURLE_AGAIN)
        return Io::Again;
    why = curl_easy_strerror(rc);
    return Io::Failed;
}

StreamConnection::Io StreamConnection::receive(char* buffer, std::size_t size, std::size_t& got, std::string& why) {
    got = 0;
    const CURLcode rc = curl_easy_recv(impl_->easy.get(), buffer, size, &got);
    if (rc == CURLE_OK)
        return Io::Done;
    if (rc == CURLE_AGAIN)
        return Io::Again;
    why = curl_easy_strerror(rc);
    return Io::Failed;
}

bool StreamConnection::wait(bool forWrite, int timeoutMs) const {
    pollfd fd{};
    fd.fd = impl_->socket;
    fd.events = forWrite ? POLLOUT : POLLIN;
    // poll gives 0 on timeout and negative on error, both false; an error or hangup on the socket
    // also counts as ready.
    return ::poll(&fd, 1, timeoutMs) > 0;
}

} // namespace zelvane::platform
