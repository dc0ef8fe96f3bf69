// The whole HTTP side in one file: Beast's headers make its compile the program's heaviest.
#include "MetricsServer.h"

#include "Exposition.h"
#include "ExpositionCache.h"

#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/ip/v6_only.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/write.hpp>
#include <boost/beast/core/flat_buffer.hpp>
#include <boost/beast/core/tcp_stream.hpp>
#include <boost/beast/http/read.hpp>
#include <boost/beast/http/string_body.hpp>

#include <array>
#include <chrono>
#include <list>
#include <optional>
#include <thread>
#ifdef _WIN32
#include <windows.h>
#else
#include <csignal>
#include <pthread.h>
#include <sys/resource.h>
#include <unistd.h>
#endif

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
using tcp = asio::ip::tcp;

namespace {
constexpr std::size_t MaxConnections = 64;
constexpr std::uint32_t HeaderBytes = 8 * 1024;
constexpr std::uint64_t BodyBytes = 8 * 1024;
// From the connection, or from a request's first byte, to the whole request; the same for an
// answer to be taken.
constexpr std::chrono::seconds RequestDeadline{5};
// A connection that has been answered waits so long for the next request's first byte: past a
// Prometheus server's usual intervals (15 s to 1 min), so that its scrapes reuse one connection
// instead of opening one each. The cap's eviction bounds a crowd of them, as it does new ones.
constexpr std::chrono::minutes KeptDeadline{2};
// After a refusal, what the client still sends is read and dropped for so long, so that closing
// with unread bytes (a reset) does not destroy the answer before the client has read it.
constexpr std::chrono::seconds DrainDeadline{1};
constexpr std::size_t DrainBytes = 256 * 1024;
// A failed accept (out of file descriptors) is tried again after a pause, not in a busy loop.
constexpr std::chrono::milliseconds AcceptRetry{100};

using TRequestParser = http::request_parser<http::string_body>;
using TResponse = http::response<http::string_body>;

TResponse PlainText(http::status status, unsigned version, std::string body) {
    TResponse response{status, version};
    response.set(http::field::content_type, "text/plain; charset=utf-8");
    response.body() = std::move(body);
    response.prepare_payload();
    return response;
}

// The answer's status line, fields and blank line, as Beast's serializer writes them; the body
// goes after it as it is. Made here in one string: the serializer, through its views of many
// buffers, cost a scrape as many instructions as making the page.
void WriteHead(const TResponse &response, std::string &head) {
    head.clear();
    head += "HTTP/";
    head += static_cast<char>('0' + response.version() / 10);
    head += '.';
    head += static_cast<char>('0' + response.version() % 10);
    head += ' ';
    char code[3];
    const unsigned status = response.result_int();
    code[0] = static_cast<char>('0' + status / 100);
    code[1] = static_cast<char>('0' + status / 10 % 10);
    code[2] = static_cast<char>('0' + status % 10);
    head.append(code, sizeof code);
    head += ' ';
    head.append(response.reason());
    head += "\r\n";
    for (const auto &field : response) {
        head.append(field.name_string());
        head += ": ";
        head.append(field.value());
        head += "\r\n";
    }
    head += "\r\n";
}

bool IsMetricsTarget(beast::string_view target) {
    const beast::string_view path = target.substr(0, target.find('?'));
    return path == "/metrics";
}

QString ListenFailure(const beast::error_code &error) {
    if (error == asio::error::address_in_use)
        return QStringLiteral("the address is in use");
    if (error == boost::system::errc::address_not_available)
        return QStringLiteral("the address is not available on this machine");
    if (error == asio::error::access_denied)
        return QStringLiteral("permission denied");
    return QString::fromLocal8Bit(error.message().c_str());
}
} // namespace

class TSession;

class TMetricsServer::TServer {
  public:
    explicit TServer(const TMetricsState &runState) : pages(runState) {}

    bool Listen(const TListenAddress &address, QString *reason);
    void Accept();
    void CloseAll();

    TExpositionCache pages;
    // Every connection, the one to close first at the front: those draining after a refusal,
    // then those waiting for a request, longest first (one moves to the back when it starts
    // waiting). Declared before the context: connections its handlers still hold are freed with
    // it, and leave this list as they go.
    std::list<TSession *> sessions;
    asio::io_context context{1};
    tcp::acceptor acceptor{context};
    asio::steady_timer acceptRetry{context};
    std::thread thread;

  private:
    bool MakeRoom();
};

class TSession final : public std::enable_shared_from_this<TSession> {
  public:
    enum class TState { Reading, Answering, Draining, Closed };

    TSession(TMetricsServer::TServer &owner, tcp::socket socket)
        : server(owner), stream(std::move(socket)),
          place(server.sessions.insert(server.sessions.end(), this)) {}
    ~TSession() { server.sessions.erase(place); }
    TSession(const TSession &) = delete;
    TSession &operator=(const TSession &) = delete;

    void ReadRequest();
    void Close();
    // Closing it costs no answer: it waits for a request, or drains after a refusal.
    bool Evictable() const { return state == TState::Reading || state == TState::Draining; }
    bool Closed() const { return state == TState::Closed; }

  private:
    void ReadWhole();
    void Read(const beast::error_code &error);
    TResponse Answer(const TRequestParser::value_type &request) const;
    void Write(TResponse response, bool thenClose);
    void Drain();

    TMetricsServer::TServer &server;
    beast::tcp_stream stream;
    std::list<TSession *>::iterator place;
    TState state = TState::Reading;
    beast::flat_buffer buffer;
    std::optional<TRequestParser> parser;
    TResponse response;
    std::string responseHead; // its status line and fields, before its body
    std::array<char, 4096> discarded{};
    std::size_t drained = 0;
    bool answered = false;
};

void TSession::ReadRequest() {
    state = TState::Reading;
    server.sessions.splice(server.sessions.end(), server.sessions, place);
    parser.emplace();
    parser->header_limit(HeaderBytes);
    parser->body_limit(BodyBytes);
    if (!answered || buffer.size() > 0)
        return ReadWhole();
    // Kept open between requests: the long wait is for the first byte only.
    stream.expires_after(KeptDeadline);
    stream.async_read_some(
        buffer.prepare(HeaderBytes),
        [self = shared_from_this()](const beast::error_code &error, std::size_t bytes) {
            self->buffer.commit(bytes);
            if (error)
                return self->Read(error);
            self->ReadWhole();
        });
}

void TSession::ReadWhole() {
    stream.expires_after(RequestDeadline);
    http::async_read(stream, buffer, *parser,
                     [self = shared_from_this()](const beast::error_code &error, std::size_t) {
                         self->Read(error);
                     });
}

void TSession::Read(const beast::error_code &error) {
    if (state == TState::Closed)
        return;
    state = TState::Answering;
    if (error) {
        // The client went away, or was too slow (the stream closed itself): nobody to answer.
        if (error == http::error::end_of_stream || error == http::error::partial_message ||
            error.category() != http::make_error_code(http::error::bad_method).category())
            return Close();
        const unsigned version = 11;
        if (error == http::error::header_limit)
            return Write(PlainText(http::status::request_header_fields_too_large, version,
                                   "Request header fields too large\n"),
                         true);
        if (error == http::error::body_limit)
            return Write(
                PlainText(http::status::payload_too_large, version, "Request body too large\n"),
                true);
        return Write(PlainText(http::status::bad_request, version, "Bad request\n"), true);
    }
    const TRequestParser::value_type &request = parser->get();
    // HTTP/1.1 requires the Host field.
    if (request.version() >= 11 && request.find(http::field::host) == request.end())
        return Write(PlainText(http::status::bad_request, 11, "Bad request: no Host\n"), true);
    TResponse answer = Answer(request);
    const bool keepAlive = request.keep_alive();
    answer.keep_alive(keepAlive);
    Write(std::move(answer), !keepAlive);
}

TResponse TSession::Answer(const TRequestParser::value_type &request) const {
    const bool head = request.method() == http::verb::head;
    TResponse answer;
    if (!IsMetricsTarget(request.target())) {
        answer = PlainText(http::status::not_found, request.version(), "Not found: try /metrics\n");
    } else if (!head && request.method() != http::verb::get) {
        answer =
            PlainText(http::status::method_not_allowed, request.version(), "Only GET and HEAD\n");
        answer.set(http::field::allow, "GET, HEAD");
    } else {
        answer = TResponse{http::status::ok, request.version()};
        answer.set(http::field::content_type, ExpositionContentType);
        answer.body() = server.pages.Page();
        answer.prepare_payload();
    }
    if (head) // the headers of GET, Content-Length too, and no body
        answer.body().clear();
    return answer;
}

void TSession::Write(TResponse answer, bool thenClose) {
    response = std::move(answer);
    if (thenClose)
        response.keep_alive(false);
    WriteHead(response, responseHead);
    stream.expires_after(RequestDeadline);
    const std::array<asio::const_buffer, 2> whole{asio::buffer(responseHead),
                                                  asio::buffer(response.body())};
    asio::async_write(
        stream, whole,
        [self = shared_from_this(), thenClose](const beast::error_code &error, std::size_t) {
            if (error || self->state == TState::Closed)
                return self->Close();
            if (!thenClose) {
                self->answered = true;
                return self->ReadRequest();
            }
            // Our side is done; the client's unread bytes are taken, not reset.
            beast::error_code ignored;
            self->stream.socket().shutdown(tcp::socket::shutdown_send, ignored);
            self->state = TState::Draining;
            self->server.sessions.splice(self->server.sessions.begin(), self->server.sessions,
                                         self->place);
            self->stream.expires_after(DrainDeadline);
            self->Drain();
        });
}

void TSession::Drain() {
    stream.async_read_some(
        asio::buffer(discarded),
        [self = shared_from_this()](const beast::error_code &error, std::size_t bytes) {
            self->drained += bytes;
            if (error || self->state == TState::Closed || self->drained > DrainBytes)
                return self->Close();
            self->Drain();
        });
}

void TSession::Close() {
    if (state == TState::Closed)
        return;
    state = TState::Closed;
    stream.close(); // what is pending ends with an error, and drops its hold on the session
}

bool TMetricsServer::TServer::Listen(const TListenAddress &address, QString *reason) {
    beast::error_code error;
    const asio::ip::address ip = asio::ip::make_address(address.host.toStdString(), error);
    const tcp::endpoint endpoint(ip, address.port);
    if (!error)
        acceptor.open(endpoint.protocol(), error);
#ifndef _WIN32
    // A restarted logger listens again at once, past the last run's connections in TIME_WAIT.
    // (Windows' option of that name would let another program take the port as well.)
    if (!error)
        acceptor.set_option(tcp::acceptor::reuse_address(true), error);
#endif
    // [::] is IPv6 only on every system; 0.0.0.0 is IPv4's.
    if (!error && ip.is_v6())
        acceptor.set_option(asio::ip::v6_only(true), error);
    if (!error)
        acceptor.bind(endpoint, error);
    if (!error)
        acceptor.listen(asio::socket_base::max_listen_connections, error);
    if (!error)
        return true;
    *reason = QStringLiteral("cannot listen on %1 for --metrics: %2")
                  .arg(address.Text(), ListenFailure(error));
    return false;
}

bool TMetricsServer::TServer::MakeRoom() {
    std::size_t open = 0;
    TSession *oldest = nullptr;
    for (TSession *session : sessions) {
        if (session->Closed())
            continue;
        ++open;
        if (!oldest && session->Evictable())
            oldest = session;
    }
    if (open < MaxConnections)
        return true;
    if (!oldest)
        return false; // every one is being answered: the new one waits for none of them
    oldest->Close();
    return true;
}

void TMetricsServer::TServer::Accept() {
    acceptor.async_accept([this](const beast::error_code &error, tcp::socket socket) {
        if (!acceptor.is_open())
            return;
        if (error) {
            acceptRetry.expires_after(AcceptRetry);
            acceptRetry.async_wait([this](const beast::error_code &waited) {
                if (!waited)
                    Accept();
            });
            return;
        }
        if (MakeRoom())
            std::make_shared<TSession>(*this, std::move(socket))->ReadRequest();
        Accept();
    });
}

void TMetricsServer::TServer::CloseAll() {
    beast::error_code ignored;
    acceptor.close(ignored);
    acceptRetry.cancel();
    for (TSession *session : sessions)
        session->Close();
}

TMetricsServer::TMetricsServer(const TMetricsState &runState) : state(runState) {}

TMetricsServer::~TMetricsServer() {
    if (!server)
        return;
    asio::post(server->context, [running = server.get()] {
        running->CloseAll();
        running->context.stop();
    });
    server->thread.join();
}

bool TMetricsServer::Start(const TListenAddress &address, QString *reason) {
    auto starting = std::make_unique<TServer>(state);
    if (!starting->Listen(address, reason))
        return false;
    starting->Accept();
#ifndef _WIN32
    // The stop requests (SIGINT, SIGTERM, SIGHUP) go to the run's thread, never this one.
    sigset_t requests, previous;
    sigemptyset(&requests);
    for (const int signal : {SIGINT, SIGTERM, SIGHUP})
        sigaddset(&requests, signal);
    pthread_sigmask(SIG_BLOCK, &requests, &previous);
#endif
    starting->thread = std::thread([running = starting.get()] {
    // Below the ticks: on a busy machine a client scraping without pause takes what the
    // tick's thread leaves, never the other way round.
#ifdef _WIN32
        SetThreadPriority(GetCurrentThread(), THREAD_PRIORITY_BELOW_NORMAL);
#else
        setpriority(PRIO_PROCESS, static_cast<id_t>(gettid()), 5);
#endif
        running->context.run();
    });
#ifndef _WIN32
    pthread_sigmask(SIG_SETMASK, &previous, nullptr);
#endif
    server = std::move(starting);
    return true;
}
