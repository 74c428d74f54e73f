// Presentation orders print themselves as one line each: the class name, then every field as
// name=value in declaration order. Sub-orders and targets that an order owns follow on their own
// lines, indented under it. The form is for the battle simulator, tests and the debug log: it
// carries plain values only (no addresses), so the same orders print the same text on every run
// and build. Doubles print with 17 significant digits, floats with 9, texts as UTF-8 in quotes.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <ostream>
#include <set>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "battle/floor/grid_types.h"
#include "foundation/strings/shared_string.h"

namespace tovel::battle::act {

class order_printer_t;

// Anything that prints itself through a printer (orders, sub-orders, targets).
struct printable_t {
    virtual ~printable_t() = default;
    virtual void print(order_printer_t& p) const = 0;
};

class order_printer_t {
public:
    explicit order_printer_t(std::ostream& out, int indent = 0) : out_(out), indent_(indent) {}
    ~order_printer_t() { end(); }

    // Starts the line of one object; a line already open is ended first.
    order_printer_t& begin(const char* class_name);
    // Ends the open line.
    void end();

    template <typename T>
    order_printer_t& operator()(const char* name, const T& value)
    {
        field_name(name);
        write(value);
        return *this;
    }

    // A child object on its own lines, one level deeper.
    void child(const char* role, const printable_t* object);

    std::ostream& stream() { return out_; }

private:
    void field_name(const char* name);

    void write(bool v) { out_ << (v ? 1 : 0); }
    void write(uint8_t v) { out_ << unsigned(v); }
    void write(int32_t v) { out_ << v; }
    void write(uint32_t v) { out_ << v; }
    void write(int64_t v) { out_ << v; }
    void write(uint64_t v) { out_ << v; }
    void write(float v);
    void write(double v);
    void write(const char* v);
    void write(const shared_wstring& v);
    void write(const shared_string& v);
    void write(const shared_u8string& v);
    void write(const stratum::grid_rect_t& r);
    void write(const stratum::grid_point_t& p);
    // Records of the orders (aura entries, voice lines) print through print_value found by ADL.
    template <typename T>
    void write(const T& v)
    {
        print_value(out_, v);
    }
    template <typename T, size_t N>
    void write(const T (&v)[N])
    {
        write(std::vector<T>(v, v + N));
    }
    template <typename T>
    void write(const std::shared_ptr<T>& v)
    {
        out_ << (v ? "held" : "none");
    }
    template <typename T>
    void write(const std::weak_ptr<T>& v)
    {
        out_ << (v.expired() ? "none" : "held");
    }
    template <typename T>
    void write(const std::vector<T>& v)
    {
        out_ << '[';
        for (size_t i = 0; i < v.size(); ++i) {
            if (i)
                out_ << ' ';
            write(v[i]);
        }
        out_ << ']';
    }
    template <typename T>
    void write(const std::set<T>& v)
    {
        write(std::vector<T>(v.begin(), v.end()));
    }
    template <typename K, typename V>
    void write(const std::map<K, V>& v)
    {
        write(std::vector<std::pair<K, V>>(v.begin(), v.end()));
    }
    template <typename A, typename B>
    void write(const std::pair<A, B>& v)
    {
        out_ << '(';
        write(v.first);
        out_ << ',';
        write(v.second);
        out_ << ')';
    }
    template <typename... T>
    void write(const std::tuple<T...>& v)
    {
        out_ << '(';
        std::apply([this](const auto&... e) {
            int i = 0;
            ((out_ << (i++ ? "," : ""), write(e)), ...);
        }, v);
        out_ << ')';
    }

    std::ostream& out_;
    int indent_;
    bool open_ = false;
};

// The text of one object as the printer writes it (lines end with '\n').
std::string print_to_string(const printable_t& object);

} // namespace tovel::battle::act
