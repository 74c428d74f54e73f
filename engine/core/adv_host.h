// The adventure request host of a core that hands control to scenario scripts in the middle of
// its mode (a battle). Game code queues requests; the core serves the queue at fixed points of
// its step and draw while its process is on top, and holds a busy token in its busy-token list
// while requests are pending, so that it knows a script hand-over is in progress.
// Main thread only.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <string>

namespace tovel::core {

class core_t;
struct busy_tokens_t;

class has_adv_t {
public:
    struct request_t {
        // Script data file (read folder 6); empty means the host's default script.
        std::wstring script;
        // The label to run.
        std::string argument;
        std::function<void()> start;
        std::function<void()> completion;
    };

    explicit has_adv_t(core_t* core = nullptr) : core(core) {}
    virtual ~has_adv_t();
    has_adv_t(const has_adv_t&) = delete;
    has_adv_t& operator=(const has_adv_t&) = delete;

    void enqueue(request_t request) { requests.push_back(std::move(request)); }
    bool pending() const { return !requests.empty(); }

    // The per-pass service: make and register a busy token while requests are pending, call the
    // pending one-shot action, and run the front requests when `top`. True when a script started.
    bool serve(busy_tokens_t& busy, bool top);
    // After the draw: make a token while requests are pending, or with none pending release it
    // and hold the core's input, when `top`.
    void after_draw(busy_tokens_t& busy, bool top);
    // Runs queued requests from the front until one's script starts (true) or none is left.
    bool run_front();
    // The host's teardown: the pending one-shot runs once, queued requests are dropped unrun.
    void teardown();
    // The last steps of the teardown: collect garbage, drop the one-shot, the queue and the
    // default script.
    void release();

    std::wstring default_script;
    std::deque<request_t> requests;
    std::function<void()> one_shot;
    std::uint8_t started = 0;
    std::shared_ptr<int> busy_token;
    core_t* core = nullptr;

protected:
    // Starts a script at a label; true when it runs. The script engine's CallScript by default.
    virtual bool start_script(const std::wstring& script, const std::string& label);

private:
    void make_token(busy_tokens_t& busy);
};

} // namespace tovel::core
