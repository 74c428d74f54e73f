// A small HTTP server on 127.0.0.1 for tests of the game's network code: it answers GET and POST
// requests from a table of paths, records what it received and stops with its owner. Every wait
// is bounded, so a test cannot hang on it.
#pragma once

#include <winsock2.h>

#include <atomic>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace marovel::test {

class LoopbackServer {
public:
    struct Request {
        std::string method, path, headers, body;
    };

    LoopbackServer();
    ~LoopbackServer();
    LoopbackServer(const LoopbackServer&) = delete;
    LoopbackServer& operator=(const LoopbackServer&) = delete;

    int port() const { return port_; }
    std::wstring url(const std::wstring& path) const;
    // The body answered for a path (without its query); unknown paths get 404.
    void set_answer(const std::string& path, const std::string& body);
    std::vector<Request> requests();

private:
    void run();
    void serve(SOCKET client);

    SOCKET listener_ = INVALID_SOCKET;
    int port_ = 0;
    std::atomic<bool> stop_{false};
    std::mutex lock_;
    std::map<std::string, std::string> answers_;
    std::vector<Request> requests_;
    std::thread thread_;
};

} // namespace marovel::test
