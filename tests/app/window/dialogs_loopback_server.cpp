/*
 * A small HTTP server on the loopback address that gives tests prepared answers and records what
 * was asked. The constructor opens the listener and starts a thread, which takes one connection at
 * a time, reads the request, stores it and replies. The test's thread and the server's share the
 * answers and the recorded requests, both under one lock. Answers should be set before the client
 * asks, since an unknown path gets a 404.
 */
#include "tests/app/window/dialogs_loopback_server.h"

#include <ws2tcpip.h>

#include <chrono>
#include <cstdlib>

namespace marovel::test {

LoopbackServer::LoopbackServer()
{
    WSADATA wsa;
    WSAStartup(MAKEWORD(2, 2), &wsa);
    listener_ = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Port 0 lets the system pick a free port; getsockname then tells which one, for url().
    address.sin_port = 0;
    if (listener_ == INVALID_SOCKET || bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        listen(listener_, 8) != 0)
        return;
    int size = sizeof address;
    getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &size);
    port_ = ntohs(address.sin_port);
    // Started last, when the listener is ready. After a failure above no thread exists, which the
    // destructor allows for.
    thread_ = std::thread([this] { run(); });
}

LoopbackServer::~LoopbackServer()
{
    // The order matters: the flag ends the loop, the join waits for a request still being served,
    // and only then is the socket closed that the thread was using.
    stop_ = true;
    if (thread_.joinable())
        thread_.join();
    if (listener_ != INVALID_SOCKET)
        closesocket(listener_);
    WSACleanup();
}

std::wstring LoopbackServer::url(const std::wstring& path) const
{
    return L"http://127.0.0.1:" + std::to_wstring(port_) + path;
}

void LoopbackServer::set_answer(const std::string& path, const std::string& body)
{
    std::lock_guard<std::mutex> hold(lock_);
    answers_[path] = body;
}

std::vector<LoopbackServer::Request> LoopbackServer::requests()
{
    std::lock_guard<std::mutex> hold(lock_);
    return requests_;
}

void LoopbackServer::run()
{
    while (!stop_) {
        // select overwrites the set, so it is filled anew each round. The wait of 100000
        // microseconds lets the loop look at the stop flag ten times a second.
        fd_set set;
        FD_ZERO(&set);
        FD_SET(listener_, &set);
        timeval wait{0, 100000};
        if (select(0, &set, nullptr, nullptr, &wait) <= 0)
            continue;
        SOCKET client = accept(listener_, nullptr, nullptr);
        if (client == INVALID_SOCKET)
            continue;
        serve(client);
        closesocket(client);
    }
}

void LoopbackServer::serve(SOCKET client)
{
    DWORD timeout = 5000;
    setsockopt(client, SOL_SOCKET, SO_RCVTIMEO, reinterpret_cast<const char*>(&timeout), sizeof timeout);
    std::string data;
    char buffer[4096];
    std::size_t header_end = std::string::npos;
    std::size_t length = 0;
    // Headers, then as many body bytes as Content-Length says; at most 1 MiB in all.
    while (data.size() < (1u << 20)) {
        // The blank line may arrive split over two reads, so all the data so far is searched
        // again.
        if (header_end == std::string::npos) {
            header_end = data.find("\r\n\r\n");
            if (header_end != std::string::npos) {
                std::string head = data.substr(0, header_end);
                for (auto& c : head)
                    c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
                std::size_t at = head.find("content-length:");
                if (at != std::string::npos)
                    length = std::strtoul(head.c_str() + at + 15, nullptr, 10);
            }
        }
        if (header_end != std::string::npos && data.size() >= header_end + 4 + length)
            break;
        int n = recv(client, buffer, sizeof buffer, 0);
        if (n <= 0)
            break;
        data.append(buffer, n);
    }
    // Without complete headers nothing is recorded or answered. A body cut off by a timeout is
    // still recorded as far as it came.
    if (header_end == std::string::npos)
        return;
    Request request;
    const std::size_t line_end = data.find("\r\n");
    const std::string line = data.substr(0, line_end);
    // In "GET /a?x=1 HTTP/1.1" the spaces are at 3 and 10, so the path is the 6 characters from 4.
    // The record keeps the query; the answer is looked up under "/a".
    const std::size_t space1 = line.find(' '), space2 = line.find(' ', space1 + 1);
    request.method = line.substr(0, space1);
    request.path = line.substr(space1 + 1, space2 - space1 - 1);
    request.headers = data.substr(line_end + 2, header_end - line_end - 2);
    request.body = data.substr(header_end + 4);
    std::string key = request.path.substr(0, request.path.find('?'));
    std::string reply;
    {
        std::lock_guard<std::mutex> hold(lock_);
        // Recorded before the reply goes out, so a client that has its answer will find its
        // request in the list.
        requests_.push_back(request);
        auto it = answers_.find(key);
        if (it == answers_.end())
            reply = "HTTP/1.1 404 Not Found\r\nContent-Length: 0\r\nConnection: close\r\n\r\n";
        else
            reply = "HTTP/1.1 200 OK\r\nContent-Type: application/octet-stream\r\nContent-Length: " +
                    std::to_string(it->second.size()) + "\r\nConnection: close\r\n\r\n" + it->second;
    }
    std::size_t sent = 0;
    // send may take only part of a long reply, so the rest is offered again.
    while (sent < reply.size()) {
        int n = send(client, reply.data() + sent, static_cast<int>(reply.size() - sent), 0);
        if (n <= 0)
            break;
        sent += n;
    }
    shutdown(client, SD_SEND);
}

} // namespace marovel::test
