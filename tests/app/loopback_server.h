// A small HTTP server on 127.0.0.1 for the client's tests: it serves a bounded number of
// connections on its own thread, records each request and answers with what the test's function
// returns (an empty answer closes the connection without one). Every wait is bounded.
#pragma once

#include <winsock2.h>
#include <ws2tcpip.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace marovel::test {

class LoopbackServer {
public:
    using Responder = std::function<std::string(const std::string& request)>;

    LoopbackServer(int connections, Responder responder) : responder_(std::move(responder))
    {
        WSADATA data;
        WSAStartup(MAKEWORD(2, 2), &data);
        listener_ = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        address.sin_port = 0;
        bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address);
        listen(listener_, 4);
        int length = sizeof address;
        getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length);
        port_ = ntohs(address.sin_port);
        thread_ = std::thread([this, connections] { serve(connections); });
    }

    ~LoopbackServer()
    {
        stop_ = true;
        closesocket(listener_);
        thread_.join();
        WSACleanup();
    }

    unsigned short port() const { return port_; }
    std::string url(const std::string& path = "/") const
    {
        return "http://127.0.0.1:" + std::to_string(port_) + path;
    }
    std::vector<std::string> requests()
    {
        std::lock_guard<std::mutex> guard(lock_);
        return requests_;
    }

    static std::string ok(const std::string& body)
    {
        return "HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\nContent-Length: " + std::to_string(body.size()) +
               "\r\nConnection: close\r\n\r\n" + body;
    }

private:
    void serve(int connections)
    {
        for (int served = 0; served < connections && !stop_; ++served) {
            fd_set set;
            FD_ZERO(&set);
            FD_SET(listener_, &set);
            timeval wait{10, 0};
            if (select(0, &set, nullptr, nullptr, &wait) <= 0)
                return;
            SOCKET client = accept(listener_, nullptr, nullptr);
            if (client == INVALID_SOCKET)
                return;
            DWORD timeout = 5000;
            setsockopt(client, SOL_SOCKET, SO_RCVTIMEO, reinterpret_cast<const char*>(&timeout), sizeof timeout);
            std::string request = read_request(client);
            {
                std::lock_guard<std::mutex> guard(lock_);
                requests_.push_back(request);
            }
            std::string answer = responder_(request);
            if (!answer.empty())
                send(client, answer.data(), int(answer.size()), 0);
            shutdown(client, SD_BOTH);
            closesocket(client);
        }
    }

    static std::string read_request(SOCKET client)
    {
        std::string data;
        char buffer[4096];
        size_t body_start = std::string::npos;
        size_t length = 0;
        while (true) {
            if (body_start == std::string::npos) {
                body_start = data.find("\r\n\r\n");
                if (body_start != std::string::npos) {
                    body_start += 4;
                    std::string head = data.substr(0, body_start);
                    for (auto& c : head)
                        c = char(std::tolower(static_cast<unsigned char>(c)));
                    size_t at = head.find("content-length:");
                    length = at == std::string::npos ? 0 : std::stoul(head.substr(at + 15));
                }
            }
            if (body_start != std::string::npos && data.size() >= body_start + length)
                return data;
            int n = recv(client, buffer, sizeof buffer, 0);
            if (n <= 0)
                return data;
            data.append(buffer, size_t(n));
        }
    }

    Responder responder_;
    SOCKET listener_ = INVALID_SOCKET;
    unsigned short port_ = 0;
    std::thread thread_;
    std::atomic<bool> stop_{false};
    std::mutex lock_;
    std::vector<std::string> requests_;
};

} // namespace marovel::test
