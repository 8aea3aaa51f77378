/*
 * Runs a small HTTP server on POSIX sockets, where an accepting thread starts one more thread for
 * each connection. That thread reads a request, records it, asks the handler for a reply and sends
 * it whole, in timed pieces or without end. The mutex guards the release flag, the recorded
 * requests and the thread list, and the condition variable wakes replies that are held or between
 * pieces. Reads and accepts poll for 20 ms at a time so that they notice the stop flag, which the
 * destructor raises before it joins the threads.
 */
#include "IO/IO_HttpServer.h"

#include <cerrno>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>

namespace {
const char* Reason(int status) {
  switch (status) {
    case 200: return "OK";
    case 204: return "No Content";
    case 301: return "Moved Permanently";
    case 302: return "Found";
    case 404: return "Not Found";
    default: return "Status";
  }
}

// One send may take only part of the bytes, so the loop goes on from where it stopped.
// MSG_NOSIGNAL turns a vanished client into a false result instead of a SIGPIPE that would end the
// test process.
bool SendAll(int fd, const std::string& bytes) {
  size_t sent = 0;
  while (sent < bytes.size()) {
    const ssize_t n = send(fd, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
    if (n <= 0) return false;
    sent += static_cast<size_t>(n);
  }
  return true;
}
}  // namespace

std::string HttpTestRequest::Header(const std::string& name) const {
  // The leading line break ties the name to the start of a line, so "Name" does not match inside
  // "X-Name". It also means the header block must begin with "\r\n", as Serve stores it.
  const std::string key = "\r\n" + name + ": ";
  const size_t at = headers.find(key);
  if (at == std::string::npos) return "";
  const size_t start = at + key.size();
  return headers.substr(start, headers.find("\r\n", start) - start);
}

HttpTestServer::HttpTestServer(std::function<HttpTestReply(const HttpTestRequest&)> handler)
    : m_handler(std::move(handler)) {
  m_listen = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  // Port 0 lets the system choose a free one; getsockname below reads back which.
  addr.sin_port = 0;
  if (m_listen < 0 || bind(m_listen, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 ||
      listen(m_listen, 64) != 0)
    std::abort();
  socklen_t len = sizeof addr;
  getsockname(m_listen, reinterpret_cast<sockaddr*>(&addr), &len);
  port = ntohs(addr.sin_port);
  // Started last, because the thread uses the listening socket at once.
  m_acceptor = std::thread([this] { Accept(); });
}

HttpTestServer::~HttpTestServer() {
  {
    // Setting the flag under the mutex keeps a thread that has just tested its condition, but does
    // not sleep yet, from missing the wake-up.
    std::lock_guard<std::mutex> lock(m_mutex);
    m_stop = true;
  }
  m_wake.notify_all();
  // The acceptor goes first: it adds to m_threads, which must not grow while the loop joins its
  // members.
  m_acceptor.join();
  for (std::thread& t : m_threads) t.join();
  close(m_listen);
}

std::string HttpTestServer::Url(const std::string& path) const {
  return "http://127.0.0.1:" + std::to_string(port) + path;
}

void HttpTestServer::Release() {
  {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_released = true;
  }
  m_wake.notify_all();
}

std::vector<HttpTestRequest> HttpTestServer::Seen() {
  // The caller gets a copy, which it can walk while connection threads go on adding requests.
  std::lock_guard<std::mutex> lock(m_mutex);
  return m_seen;
}

void HttpTestServer::Accept() {
  while (!m_stop) {
    pollfd p{m_listen, POLLIN, 0};
    if (poll(&p, 1, 20) <= 0) continue;
    const int fd = accept4(m_listen, nullptr, nullptr, SOCK_CLOEXEC);
    if (fd < 0) continue;
    std::lock_guard<std::mutex> lock(m_mutex);
    m_threads.emplace_back([this, fd] { Serve(fd); });
  }
}

void HttpTestServer::Serve(int fd) {
  // The connection stops counting as open just before its last bytes go
  // out: once the client has them it may start its next transfer, maybe
  // before this thread gets to close the socket.
  bool counted = true;
  // Safe to call on every path: only the first call lowers the count.
  auto uncount = [&] {
    if (counted) --open;
    counted = false;
  };
  const int now = ++open;
  // Raises the maximum without a lock. A failed exchange reloads seen, so with now at 3 and
  // another thread storing 4 first, the loop ends and 4 stays.
  for (int seen = maxOpen; now > seen && !maxOpen.compare_exchange_weak(seen, now);) {
  }
  // The request: headers up to the blank line, then Content-Length bytes.
  std::string in;
  size_t headerEnd = std::string::npos;
  size_t want = 0;
  char chunk[4096];
  while (!m_stop) {
    if (headerEnd == std::string::npos) {
      headerEnd = in.find("\r\n\r\n");
      if (headerEnd != std::string::npos) {
        HttpTestRequest probe;
        // The two extra bytes keep the last header's line break, which Header needs to find the
        // end of its value.
        probe.headers = in.substr(0, headerEnd + 2);
        const std::string length = probe.Header("Content-Length");
        // The total to read: with the headers ending at 100 and a Content-Length of 7, 100 + 4 + 7
        // = 111 bytes.
        want = headerEnd + 4 + (length.empty() ? 0 : std::stoul(length));
      }
    }
    if (headerEnd != std::string::npos && in.size() >= want) break;
    pollfd p{fd, POLLIN, 0};
    if (poll(&p, 1, 20) <= 0) continue;
    const ssize_t n = recv(fd, chunk, sizeof chunk, 0);
    // A client that closes early ends the reading. With complete headers the request is still
    // answered, with whatever body came.
    if (n <= 0) break;
    in.append(chunk, static_cast<size_t>(n));
  }
  HttpTestRequest request;
  if (headerEnd != std::string::npos) {
    const size_t lineEnd = in.find("\r\n");
    const std::string line = in.substr(0, lineEnd);
    // For "GET /f HTTP/1.1" the spaces are at 3 and 6, so the path is the 6 - 3 - 1 = 2 characters
    // from 4.
    const size_t s1 = line.find(' '), s2 = line.find(' ', s1 + 1);
    request.method = line.substr(0, s1);
    request.path = line.substr(s1 + 1, s2 - s1 - 1);
    request.headers = in.substr(lineEnd, headerEnd + 2 - lineEnd);
    request.body = in.substr(headerEnd + 4);
    {
      // Recorded before the handler runs, so Seen() already shows a request whose reply is held.
      std::lock_guard<std::mutex> lock(m_mutex);
      m_seen.push_back(request);
    }
    // Called without the mutex, so handlers of several connections can run at the same time.
    const HttpTestReply reply = m_handler(request);
    std::unique_lock<std::mutex> lock(m_mutex);
    if (reply.hold) m_wake.wait(lock, [this] { return m_released || m_stop; });
    const bool go = !m_stop;
    lock.unlock();
    if (go) {
      std::string out = "HTTP/1.1 " + std::to_string(reply.status) + " " + Reason(reply.status) + "\r\n";
      for (const std::string& h : reply.headers) out += h + "\r\n";
      if (!reply.rawLength.empty()) {
        out += "Content-Length: " + reply.rawLength + "\r\n";
      } else if (reply.contentLength) {
        // Pieces count towards the announced length, endless bytes do not: a body of 1000 and two
        // pieces of 1000 give 3000.
        size_t total = reply.body.size();
        for (const auto& piece : reply.pieces) total += piece.second.size();
        out += "Content-Length: " + std::to_string(total) + "\r\n";
      }
      out += "Connection: close\r\n\r\n" + reply.body;
      if (reply.pieces.empty() && reply.endless.empty()) uncount();
      SendAll(fd, out);
      for (size_t i = 0; i < reply.pieces.size(); ++i) {
        const auto& piece = reply.pieces[i];
        std::unique_lock<std::mutex> wait(m_mutex);
        if (piece.first < 0) {
          m_wake.wait(wait, [this] { return m_released || m_stop; });
          if (m_stop) break;
        } else if (m_wake.wait_for(wait, std::chrono::milliseconds(piece.first), [this] { return m_stop.load(); })) {
          break;
        }
        wait.unlock();
        if (i + 1 == reply.pieces.size()) uncount();
        SendAll(fd, piece.second);
      }
      // Never blocked in a send: the stop is looked at between pieces, and
      // a client that stops reading only stops the pieces.
      while (!reply.endless.empty() && !m_stop) {
        std::unique_lock<std::mutex> wait(m_mutex);
        if (m_wake.wait_for(wait, std::chrono::milliseconds(reply.everyMs), [this] { return m_stop.load(); })) break;
        wait.unlock();
        pollfd p{fd, POLLOUT, 0};
        if (poll(&p, 1, 20) <= 0) continue;
        if (p.revents & (POLLERR | POLLHUP)) break;
        // A send may take only part of the text. The next round starts from its beginning again,
        // and only the bytes taken are counted.
        const ssize_t n = send(fd, reply.endless.data(), reply.endless.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR)) continue;
        if (n <= 0) break;
        endlessSent += n;
      }
    }
  }
  // Covers the paths that have not counted down yet: no request, a stop, or an endless reply.
  uncount();
  shutdown(fd, SHUT_RDWR);
  close(fd);
}

int HttpTest_ClosedPort() {
  const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
  socklen_t len = sizeof addr;
  getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len);
  close(fd);  // bound but never listening: the port refuses connections
  return ntohs(addr.sin_port);
}
