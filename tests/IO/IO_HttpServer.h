#pragma once
// A small HTTP/1.1 server on 127.0.0.1 for the HTTP client tests: each
// connection is served on a thread of its own with one reply (then the
// connection closes). The test's handler decides the reply; replies can be
// slowed, sent in pieces, or held until Release() or the server stops.
#include <atomic>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

struct HttpTestRequest {
  std::string method;
  std::string path;
  std::string headers;  // the header block as sent
  std::string body;
  // The value of a header (case-sensitive name), "" when absent.
  std::string Header(const std::string& name) const;
};

struct HttpTestReply {
  int status = 200;
  std::vector<std::string> headers;  // "Key: value"
  std::string body;
  bool contentLength = true;                       // send Content-Length of body
  std::vector<std::pair<int, std::string>> pieces;  // after body: (wait ms, bytes); below 0: until Release()
  bool hold = false;                               // wait for Release() before answering
  std::string rawLength;                           // a Content-Length to claim instead
  // After everything above, endless is sent again and again, everyMs apart
  // (0: as fast as the client takes it), until the client goes away or the
  // server stops: a trickle or a flood that never ends.
  std::string endless;
  int everyMs = 0;
};

class HttpTestServer {
 public:
  explicit HttpTestServer(std::function<HttpTestReply(const HttpTestRequest&)> handler);
  ~HttpTestServer();
  HttpTestServer(const HttpTestServer&) = delete;
  HttpTestServer& operator=(const HttpTestServer&) = delete;

  std::string Url(const std::string& path) const;
  // Lets every held reply (and later ones) go.
  void Release();
  // Requests received so far, in arrival order.
  std::vector<HttpTestRequest> Seen();
  int port = 0;
  std::atomic<int> open{0};     // connections being served
  std::atomic<int> maxOpen{0};  // the most at once
  std::atomic<long long> endlessSent{0};  // bytes of endless replies sent

 private:
  void Accept();
  void Serve(int fd);
  std::function<HttpTestReply(const HttpTestRequest&)> m_handler;
  int m_listen = -1;
  std::atomic<bool> m_stop{false};
  bool m_released = false;
  std::mutex m_mutex;
  std::condition_variable m_wake;
  std::vector<HttpTestRequest> m_seen;
  std::vector<std::thread> m_threads;
  std::thread m_acceptor;
};

// A port on 127.0.0.1 where nothing listens (connections are refused).
int HttpTest_ClosedPort();
