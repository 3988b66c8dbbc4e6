#pragma once
// The WebDriver command transport: carries one command at a time to the driver's HTTP endpoint and hands
// back the answer body as text. It knows nothing of WebDriver: status codes are not examined and no JSON
// is read. Failures never throw: GET gives whatever arrived (empty when nothing did), POST and PUT give
// empty text, DELETE gives nothing. One transport serves one thread at a time (the driver's owner).

#include <cstddef>
#include <memory>
#include <string>

namespace zelvane::webdriver {

class TDriverCommand {
public:
    TDriverCommand() = default;
    virtual ~TDriverCommand() = default;
    TDriverCommand(const TDriverCommand&) = delete;
    TDriverCommand& operator=(const TDriverCommand&) = delete;

    virtual void SetRequestHeaders() = 0;
    virtual int GetTimeout() const = 0;
    virtual void SetTimeout(int value) = 0;
    virtual void ExecuteDelete(const std::string& command) = 0;
    virtual std::string ExecuteGet(const std::string& URL) = 0;
    virtual std::string ExecutePost(const std::string& URL, const std::string& Data) = 0;
    virtual std::string ExecutePut(const std::string& URL, const std::string& Data) = 0;

    // Response timeout in milliseconds; 0 or less waits without limit.
    int Timeout() const { return GetTimeout(); }

protected:
    std::string FSTM; // answer buffer, reused for every request (its capacity is kept)
};

// Largest driver answer read (a screenshot of a big page is tens of MiB as Base64); a longer one is a
// failed request and gives empty text, as no answer would.
inline constexpr std::size_t kMaxDriverAnswerBytes = std::size_t{256} << 20;

// The transport on the platform's HTTP client (platform/http_client.h). One client lives as long as the
// transport, so consecutive commands reuse one kept-alive connection to the driver. Connection and
// response timeouts start at 60000 ms. The driver is always reached directly, whatever proxy the
// environment names.
class TTarvelCommand final : public TDriverCommand {
public:
    TTarvelCommand();
    ~TTarvelCommand() override;

    // The answer size limit, kMaxDriverAnswerBytes unless set (tests use a smaller one).
    void SetMaxAnswerBytes(std::size_t bytes);

    void SetRequestHeaders() override;
    int GetTimeout() const override;
    void SetTimeout(int value) override;
    void ExecuteDelete(const std::string& command) override;
    std::string ExecuteGet(const std::string& URL) override;
    std::string ExecutePost(const std::string& URL, const std::string& Data) override;
    // Sent like a POST with the verb PUT.
    std::string ExecutePut(const std::string& URL, const std::string& Data) override;

private:
    struct Http;
    std::unique_ptr<Http> Fhttp;
};

} // namespace zelvane::webdriver
