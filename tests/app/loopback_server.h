// A small HTTP server on 127.0.0.1 for the tests of the game's network code. It serves on its own
// thread, records every request and answers either from a table of paths (unknown paths get 404)
// or with what the test's function returns (an empty answer closes the connection without one).
// Every wait is bounded, so a test cannot hang on it; it stops with its owner.
#pragma once

#include <winsock2.h>
#include <ws2tcpip.h>

#include <atomic>
#include <cctype>
#include <cstdlib>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace marovel::test {

class LoopbackServer {
public:
    struct Request {
        std::string raw;  // the whole request as received
        std::string method, path, headers, body;
    };
    using Responder = std::function<std::string(const std::string& request)>;

    // Answers from the table of set_answer until destroyed.
    LoopbackServer() : LoopbackServer(0, nullptr) {}
    // Answers with the responder's reply; serves at most that many connections (0: no limit).
    LoopbackServer(int connections, Responder responder) : responder_(std::move(responder))
    {
        WSADATA data;
        WSAStartup(MAKEWORD(2, 2), &data);
        listener_ = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        address.sin_port = 0;
        if (listener_ == INVALID_SOCKET ||
            bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || listen(listener_, 8) != 0)
            return;
        int length = sizeof address;
        getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length);
        port_ = ntohs(address.sin_port);
        thread_ = std::thread([this, connections] { run(connections); });
    }

    ~LoopbackServer()
    {
        stop_ = true;
        if (thread_.joinable())
            thread_.join();
        if (listener_ != INVALID_SOCKET)
            closesocket(listener_);
        WSACleanup();
    }

    LoopbackServer(const LoopbackServer&) = delete;
    LoopbackServer& operator=(const LoopbackServer&) = delete;

    unsigned short port() const { return port_; }
    std::string url(const std::string& path = "/") const
    {
        return "http://127.0.0.1:" + std::to_string(port_) + path;
    }
    std::wstring url(const std::wstring& path) const
    {
        return L"http://127.0.0.1:" + std::to_wstring(port_) + path;
    }
    // The body answered for a path (without its query).
    void set_answer(const std::string& path, const std::string& body)
    {
        std::lock_guard<std::mutex> guard(lock_);
        answers_[path] = body;
    }
    std::vector<Request> requests()
    {
        std::lock_guard<std::mutex> guard(lock_);
        return requests_;
    }

    static std::string ok(const std::string& body, const char* type = "text/plain")
    {
        return std::string("HTTP/1.1 200 OK\r\nContent-Type: ") + type +
               "\r\nContent-Length: " + std::to_string(body.size()) + "\r\nConnection: close\r\n\r\n" + body;
    }

private:
    void run(int connections)
    {
        // A test ends its server after at most 10 idle seconds when it waits for connections
        // that never come.
        int idle = 0;
        for (int served = 0; !stop_ && (connections <= 0 || served < connections);) {
            fd_set set;
            FD_ZERO(&set);
            FD_SET(listener_, &set);
            timeval wait{0, 100000};
            if (select(0, &set, nullptr, nullptr, &wait) <= 0) {
                if (connections > 0 && ++idle >= 100)
                    return;
                continue;
            }
            idle = 0;
            SOCKET client = accept(listener_, nullptr, nullptr);
            if (client == INVALID_SOCKET)
                continue;
            serve(client);
            closesocket(client);
            ++served;
        }
    }

    void serve(SOCKET client)
    {
        DWORD timeout = 5000;
        setsockopt(client, SOL_SOCKET, SO_RCVTIMEO, reinterpret_cast<const char*>(&timeout), sizeof timeout);
        Request request;
        request.raw = read_request(client);
        const std::size_t header_end = request.raw.find("\r\n\r\n");
        if (header_end != std::string::npos) {
            const std::size_t line_end = request.raw.find("\r\n");
            const std::string line = request.raw.substr(0, line_end);
            const std::size_t space1 = line.find(' '), space2 = line.find(' ', space1 + 1);
            request.method = line.substr(0, space1);
            request.path = space1 == std::string::npos ? std::string() : line.substr(space1 + 1, space2 - space1 - 1);
            request.headers = request.raw.substr(line_end + 2, header_end - line_end - 2);
            request.body = request.raw.substr(header_end + 4);
        }
        std::string reply;
        {
            std::lock_guard<std::mutex> guard(lock_);
            requests_.push_back(request);
            if (!responder_) {
                auto it = answers_.find(request.path.substr(0, request.path.find('?')));
                reply = it == answers_.end() ? "HTTP/1.1 404 Not Found\r\nContent-Length: 0\r\nConnection: close\r\n\r\n"
                                             : ok(it->second, "application/octet-stream");
            }
        }
        if (responder_)
            reply = responder_(request.raw);
        std::size_t sent = 0;
        while (sent < reply.size()) {
            int n = send(client, reply.data() + sent, int(reply.size() - sent), 0);
            if (n <= 0)
                break;
            sent += std::size_t(n);
        }
        shutdown(client, SD_BOTH);
    }

    // The headers, then as many body bytes as Content-Length says; at most 1 MiB in all.
    static std::string read_request(SOCKET client)
    {
        std::string data;
        char buffer[4096];
        std::size_t body_start = std::string::npos;
        std::size_t length = 0;
        while (data.size() < (1u << 20)) {
            if (body_start == std::string::npos) {
                body_start = data.find("\r\n\r\n");
                if (body_start != std::string::npos) {
                    body_start += 4;
                    std::string head = data.substr(0, body_start);
                    for (auto& c : head)
                        c = char(std::tolower(static_cast<unsigned char>(c)));
                    std::size_t at = head.find("content-length:");
                    length = at == std::string::npos ? 0 : std::strtoul(head.c_str() + at + 15, nullptr, 10);
                }
            }
            if (body_start != std::string::npos && data.size() >= body_start + length)
                return data;
            int n = recv(client, buffer, sizeof buffer, 0);
            if (n <= 0)
                return data;
            data.append(buffer, std::size_t(n));
        }
        return data;
    }

    Responder responder_;
    SOCKET listener_ = INVALID_SOCKET;
    unsigned short port_ = 0;
    std::thread thread_;
    std::atomic<bool> stop_{false};
    std::mutex lock_;
    std::map<std::string, std::string> answers_;
    std::vector<Request> requests_;
};

} // namespace marovel::test
