// A small analytics collector on 127.0.0.1 (ephemeral port): takes POSTed batches of event lines,
// keeps every line it accepted in arrival order, and answers 200, or 503 while it is refusing.
#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <fstream>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/LocalHttpServer.h"

namespace mbtest {

// The lines of a text file (the analytics queue file), without their line ends.
inline std::vector<std::string> FileLines(const std::string& path) {
  // A file that does not exist gives an empty list, just like an empty one, so callers can count
  // lines before the first event is written.
  std::ifstream in(path);
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// One thread serves one connection at a time, which is what makes the order of _lines the order of
// arrival. Tests call in from their own thread, so the flags and counters are atomic and _lines is
// guarded by _mutex.
class TestCollector {
 public:
  TestCollector() {
    // Fills in _port, so Url() is valid once the constructor returns. The thread starts afterwards
    // because Serve() reads _fd.
    _fd = ListenOnLoopback(_port);
    _thread = std::thread([this] { Serve(); });
  }
  // On a given port of 127.0.0.1: a collector that comes up where one was down.
  explicit TestCollector(uint16_t port) : _port(port) {
    _fd = ::socket(AF_INET, SOCK_STREAM, 0);
    // SO_REUSEADDR lets bind take a port on which connections of an earlier collector still linger
    // in TIME_WAIT.
    int one = 1;
    ::setsockopt(_fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    addr.sin_port = htons(port);
    ::bind(_fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
    ::listen(_fd, 16);
    _thread = std::thread([this] { Serve(); });
  }
  ~TestCollector() {
    // Set before the socket is shut down, so that the thread sees it on its next check. The
    // shutdown wakes a thread blocked in accept; without it the join could wait for ever.
    _stop = true;
    ::shutdown(_fd, SHUT_RDWR);
    ::close(_fd);
    _thread.join();
  }
  TestCollector(const TestCollector&) = delete;
  TestCollector& operator=(const TestCollector&) = delete;

  std::string Url() const { return "http://127.0.0.1:" + std::to_string(_port) + "/events"; }
  void SetRefusing(bool refusing) { _refusing = refusing; }
  std::vector<std::string> Lines() {
    // Returns a copy made under the lock, so a test can go through it while the thread adds more.
    std::lock_guard lock(_mutex);
    return _lines;
  }
  int Posts() const { return _posts; }
  int Refused() const { return _refused; }

 private:
  void Serve() {
    while (!_stop) {
      const int c = ::accept(_fd, nullptr, nullptr);
      if (c < 0) break;
      Handle(c);
      ::close(c);
    }
  }
  void Handle(int c) {
    std::string req;
    char buf[8192];
    size_t headEnd = std::string::npos;
    size_t length = 0;
    for (;;) {
      const ssize_t n = ::recv(c, buf, sizeof buf, 0);
      // A peer that closes before its request is complete gets no reply and is not counted as a
      // post.
      if (n <= 0) return;
      req.append(buf, static_cast<size_t>(n));
      // TCP may deliver the request in pieces, so the end of the head is searched for after each
      // piece until found. A missing Content-Length gives npos, which is not below headEnd, so the
      // length is 0; text in the body that looks like the header is ignored likewise. The 16 skips
      // "Content-Length: ".
      if (headEnd == std::string::npos && (headEnd = req.find("\r\n\r\n")) != std::string::npos) {
        const size_t at = req.find("Content-Length: ");
        length = at < headEnd ? std::strtoul(req.c_str() + at + 16, nullptr, 10) : 0;
      }
      // With the blank line at 100 and a length of 50, the request is complete at 154 bytes.
      if (headEnd != std::string::npos && req.size() >= headEnd + 4 + length) break;
    }
    ++_posts;
    // Read once, so that the counter, the stored lines and the reply agree even if a test flips
    // the flag meanwhile.
    const bool refuse = _refusing;
    if (refuse) ++_refused;
    else {
      const std::string body = req.substr(headEnd + 4, length);
      std::lock_guard lock(_mutex);
      // Keeps what a line end closes: "a\nb\n" gives a and b, while "a\nb" gives just a.
      for (size_t start = 0, end; (end = body.find('\n', start)) != std::string::npos; start = end + 1)
        _lines.push_back(body.substr(start, end - start));
    }
    // Sent after the lines are stored, so a client that has its 200 can count on Lines() showing
    // them.
    const std::string reply = refuse ? "HTTP/1.0 503 Busy\r\nContent-Length: 0\r\n\r\n"
                                     : "HTTP/1.0 200 OK\r\nContent-Length: 0\r\n\r\n";
    ::send(c, reply.data(), reply.size(), MSG_NOSIGNAL);
  }

  int _fd = -1;
  uint16_t _port = 0;
  std::atomic<bool> _stop{false};
  std::atomic<bool> _refusing{false};
  std::atomic<int> _posts{0};
  std::atomic<int> _refused{0};
  std::mutex _mutex;
  std::vector<std::string> _lines;
  std::thread _thread;
};

}  // namespace mbtest
