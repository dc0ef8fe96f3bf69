// The floor a scrape's cost is measured against: one thread, poll(), and for every request that
// ends with a blank line the same bytes, read once from a file (a whole answer of adcview-log's,
// headers and page). Nothing parsed, nothing rendered, nothing bounded.
// Usage: floor_server PORT ANSWER_FILE   (listens on 127.0.0.1 until killed)
#include <arpa/inet.h>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <netinet/in.h>
#include <poll.h>
#include <string>
#include <sys/socket.h>
#include <unistd.h>
#include <vector>

namespace {
// Owns no descriptor in the C++ sense: copying or erasing a TClient leaves fd open, so main closes
// it before the erase. pending keeps the bytes of a request whose blank line has not arrived yet.
struct TClient {
    int fd;
    std::string pending;
};

// Does a single read per call, since poll() promised no more than one that won't block. False
// means end of stream or an error, and the caller must then close the client.
bool Answer(TClient &client, const std::string &answer) {
    char bytes[8192];
    const ssize_t got = ::read(client.fd, bytes, sizeof bytes);
    if (got <= 0)
        return false;
    client.pending.append(bytes, static_cast<std::size_t>(got));
    // One read may complete several requests, each answered in turn, or none: "\r\n\r" stays in
    // pending until a later read brings the "\n".
    for (std::size_t end; (end = client.pending.find("\r\n\r\n")) != std::string::npos;) {
        client.pending.erase(0, end + 4);
        std::size_t sent = 0;
        // write() may take only part of the answer, so it resumes at the offset reached.
        while (sent < answer.size()) {
            const ssize_t wrote = ::write(client.fd, answer.data() + sent, answer.size() - sent);
            if (wrote <= 0)
                return false;
            sent += static_cast<std::size_t>(wrote);
        }
    }
    return true;
}
} // namespace

int main(int argc, char *argv[]) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: floor_server PORT ANSWER_FILE\n");
        return 64;
    }
    std::ifstream file(argv[2], std::ios::binary);
    const std::string answer{std::istreambuf_iterator<char>(file), {}};
    const int listener = ::socket(AF_INET, SOCK_STREAM, 0);
    const int on = 1;
    ::setsockopt(listener, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<std::uint16_t>(std::atoi(argv[1])));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::bind(listener, reinterpret_cast<sockaddr *>(&address), sizeof address) != 0 ||
        ::listen(listener, 64) != 0) {
        std::perror("floor_server");
        return 71;
    }
    std::vector<TClient> clients;
    std::vector<pollfd> polled;
    for (;;) {
        // Rebuilt every pass so that entry 0 is the listener and entry i + 1 belongs to
        // clients[i].
        polled.assign(1, pollfd{listener, POLLIN, 0});
        for (const TClient &client : clients)
            polled.push_back(pollfd{client.fd, POLLIN, 0});
        if (::poll(polled.data(), polled.size(), -1) < 0 && errno != EINTR)
            return 74;
        // Runs backwards: erasing client i shifts only later ones, already handled, so i + 1 still
        // fits the rest.
        for (std::size_t i = clients.size(); i-- > 0;) {
            if (!(polled[i + 1].revents & (POLLIN | POLLHUP | POLLERR)))
                continue;
            if (!Answer(clients[i], answer)) {
                ::close(clients[i].fd);
                clients.erase(clients.begin() + static_cast<std::ptrdiff_t>(i));
            }
        }
        // Accepted last, because a new client has no entry in polled until the next pass.
        if (polled[0].revents & POLLIN) {
            const int fd = ::accept(listener, nullptr, nullptr);
            if (fd >= 0)
                clients.push_back(TClient{fd, {}});
        }
    }
}
