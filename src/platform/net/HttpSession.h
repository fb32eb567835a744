#pragma once
// The shared HTTP session: libcurl easy handles on one multi handle whose sockets and timer are sources
// of the main run loop, so transfers advance in the loop's own poll with no thread in between. HTTP/1.1
// keep-alive, 10 s connect timeout. Completions run on the main run loop, on a later turn than the call
// that started them, in the order transfers end. Redirects are followed within the request's origin only,
// and a reply larger than the limit fails. The session logs nothing (URLs carry credentials).
// Call it from the main loop's thread; a call from another thread is handed to the loop.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace net {

// Error codes, as the phone platform numbers them.
namespace ErrorCode {
constexpr int Unknown = -1;
constexpr int Cancelled = -999;
constexpr int BadURL = -1000;
constexpr int TimedOut = -1001;
constexpr int UnsupportedURL = -1002;
constexpr int CannotFindHost = -1003;
constexpr int CannotConnectToHost = -1004;
constexpr int NetworkConnectionLost = -1005;
constexpr int BadServerResponse = -1011; // also: a status outside 200..299, a redirect to another origin
constexpr int DataLengthExceedsMaximum = -1103;
} // namespace ErrorCode

class URLCache;

struct Error {
    int code = ErrorCode::Unknown;
    std::string message;
    std::string body; // the reply's text when the server answered (status errors)
};

struct HttpResponse {
    int status = 0; // 0 when no reply arrived
    std::string contentType;
    std::string body;
    std::optional<Error> error;
};

struct MultipartFile {
    std::string name;
    std::string filename;
    std::string mime;
    std::string bytes;
};

class HttpSession {
public:
    using Completion = std::function<void(const HttpResponse&)>;
    using TaskId = std::uint64_t;

    // Streaming hooks (URL connections): each runs on the main loop; finished() ends the task.
    struct StreamHandlers {
        std::function<void(int status, const std::string& contentType)> response;
        std::function<void(const std::string& bytes)> data;
        std::function<void(const std::optional<Error>& error)> finished;
    };

    // A request beyond a plain GET: method, extra header lines (name, value) in order, and a body sent as is.
    struct Request {
        std::string method = "GET";
        std::vector<std::pair<std::string, std::string>> headers;
        std::string body;
    };

    static HttpSession& shared();
    HttpSession();
    ~HttpSession(); // cancels what is in flight without calling completions
    HttpSession(const HttpSession&) = delete;
    HttpSession& operator=(const HttpSession&) = delete;

    TaskId get(const std::string& url, Completion completion);
    // Fields in the given order (name -> text), then the files.
    TaskId postMultipart(const std::string& url, const std::vector<std::pair<std::string, std::string>>& fields,
                         const std::vector<MultipartFile>& files, Completion completion);
    // GET whose reply is handed over as it arrives (status errors are not errors here).
    TaskId stream(const std::string& url, StreamHandlers handlers);
    // The same for any request.
    TaskId stream(const std::string& url, const Request& request, StreamHandlers handlers);

    // A cancelled task completes with ErrorCode::Cancelled (stream tasks report nothing more).
    void cancel(TaskId id);
    void cancelAll();

    // Whole-request timeout in seconds (default 15); applies to requests started afterwards.
    void setRequestTimeout(double seconds);
    double requestTimeout() const;
    void setConnectTimeout(double seconds); // default 10
    double connectTimeout() const;
    // Largest reply body accepted, in bytes (decoded); a larger one fails with DataLengthExceedsMaximum.
    // Default: the setting QUIBRA_HTTP_MAX_REPLY_BYTES, else 32 MiB. Applies to requests started afterwards.
    void setMaxReplyBytes(std::uint64_t bytes);
    std::uint64_t maxReplyBytes() const;
    static std::uint64_t defaultMaxReplyBytes();

    // The cache for get() replies (none by default; the shared session has one of 10 MiB in memory and
    // 200 MiB on disk under Library/Caches).
    void setURLCache(std::shared_ptr<URLCache> cache);
    std::shared_ptr<URLCache> urlCache() const;

    // Tasks started and not yet completed on the main loop.
    size_t pendingCount() const;
    // Connections libcurl opened so far (keep-alive reuse shows as a count lower than the requests).
    long connectionsOpened() const;

    struct Impl;

private:
    std::unique_ptr<Impl> impl_;
};

} // namespace net
