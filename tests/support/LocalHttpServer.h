// A tiny HTTP/1.0 server on 127.0.0.1 with an ephemeral port, for tests of the game's HTTP clients.
// Each path maps to a canned response (status, body, delay before answering).
#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace mbtest {

// A listening TCP socket on 127.0.0.1 at an ephemeral port, which `port` receives.
inline int ListenOnLoopback(uint16_t& port) {
  const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  int one = 1;
  ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  // With port 0 the kernel picks a free port at bind; getsockname then reads back which one it
  // was.
  addr.sin_port = 0;
  ::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
  ::listen(fd, 16);
  socklen_t len = sizeof addr;
  ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len);
  port = ntohs(addr.sin_port);
  return fd;
}

// One thread accepts and every connection is answered on a thread of its own, so a delayed
// response holds up no other. _mutex guards the routes, the last request line and the list of
// handler threads.
class LocalHttpServer {
 public:
  struct Response {
    int status = 200;
    std::string body;
    int delayMs = 0;
  };

  LocalHttpServer() {
    _fd = ListenOnLoopback(_port);
    // Started in the body, once the members declared after _thread, which Serve uses, are built.
    _thread = std::thread([this] { Serve(); });
  }
  ~LocalHttpServer() {
    _stop = true;
    ::shutdown(_fd, SHUT_RDWR);
    ::close(_fd);
    // The accept thread ends first: it alone adds to _handlers.
    if (_thread.joinable()) _thread.join();
    std::lock_guard lock(_mutex);
    for (auto& t : _handlers)
      if (t.joinable()) t.join();
  }

  // Replaces an earlier response for the path. The path is given without a query, since Handle
  // cuts that off before the lookup.
  void Set(const std::string& path, Response r) {
    std::lock_guard lock(_mutex);
    _routes[path] = std::move(r);
  }
  std::string Url(const std::string& path) const { return "http://127.0.0.1:" + std::to_string(_port) + path; }
  std::string LastRequestLine() {
    std::lock_guard lock(_mutex);
    return _lastRequest;
  }

 private:
  void Serve() {
    while (!_stop) {
      int c = ::accept(_fd, nullptr, nullptr);
      if (c < 0) break;
      std::lock_guard lock(_mutex);
      _handlers.emplace_back([this, c] { Handle(c); });
    }
  }
  void Handle(int c) {
    char buf[4096];
    ssize_t n = ::recv(c, buf, sizeof buf - 1, 0);
    std::string req = n > 0 ? std::string(buf, static_cast<size_t>(n)) : std::string();
    std::string line = req.substr(0, req.find("\r\n"));
    // The path starts after the four characters of "GET ": "GET /a?x=1 HTTP/1.0" gives "/a?x=1"
    // and the route "/a".
    std::string path = line.size() > 4 ? line.substr(4, line.find(' ', 4) - 4) : "/";
    std::string route = path.substr(0, path.find('?'));
    Response r{404, "", 0};
    {
      std::lock_guard lock(_mutex);
      _lastRequest = line;
      // Copied under the lock, so that the delay and the sending run without it; a path without a
      // route keeps the 404.
      if (auto it = _routes.find(route); it != _routes.end()) r = it->second;
    }
    if (r.delayMs > 0) std::this_thread::sleep_for(std::chrono::milliseconds(r.delayMs));
    std::string head = "HTTP/1.0 " + std::to_string(r.status) + " X\r\nContent-Type: application/json\r\nContent-Length: " +
                       std::to_string(r.body.size()) + "\r\nConnection: close\r\n\r\n";
    std::string all = head + r.body;
    size_t sent = 0;
    while (sent < all.size()) {
      // send may take only part of the data. MSG_NOSIGNAL turns a client that hung up into an
      // error here instead of a SIGPIPE that would end the test process.
      ssize_t s = ::send(c, all.data() + sent, all.size() - sent, MSG_NOSIGNAL);
      if (s <= 0) break;
      sent += static_cast<size_t>(s);
    }
    ::close(c);
  }

  int _fd = -1;
  uint16_t _port = 0;
  std::atomic<bool> _stop{false};
  std::thread _thread;
  std::mutex _mutex;
  std::map<std::string, Response> _routes;
  std::string _lastRequest;
  std::vector<std::thread> _handlers;
};

}  // namespace mbtest
