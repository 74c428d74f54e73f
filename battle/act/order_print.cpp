/*
 * Writes objects as indented text lines: begin() opens a line with the class name, field calls
 * append to it and end() closes it. child() gives a nested object its own printer on the same
 * stream, one level deeper, so nesting recurses through print(). The open_ flag keeps a line from
 * being ended twice, and the destructor ends one left open.
 */
#include "battle/act/order_print.h"

#include <cstdio>
#include <sstream>

namespace tovel::battle::act {

namespace {

void put_utf8(std::ostream& out, uint32_t c)
{
    if (c == '"' || c == '\\') {
        out << '\\' << char(c);
    } else if (c < 0x20 || c == 0x7F) {
        char buf[8];
        std::snprintf(buf, sizeof buf, "\\u%04X", unsigned(c));
        out << buf;
    } else if (c < 0x80) {
        out << char(c);
    } else if (c < 0x800) {
        // Two-byte UTF-8: U+00E9 becomes C3 A9.
        out << char(0xC0 | (c >> 6)) << char(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out << char(0xE0 | (c >> 12)) << char(0x80 | ((c >> 6) & 0x3F)) << char(0x80 | (c & 0x3F));
    } else {
        out << char(0xF0 | (c >> 18)) << char(0x80 | ((c >> 12) & 0x3F)) << char(0x80 | ((c >> 6) & 0x3F))
            << char(0x80 | (c & 0x3F));
    }
}

} // namespace

order_printer_t& order_printer_t::begin(const char* class_name)
{
    end();
    for (int i = 0; i < indent_; ++i)
        out_ << "  ";
    out_ << class_name;
    open_ = true;
    return *this;
}

void order_printer_t::end()
{
    if (open_)
        out_ << '\n';
    open_ = false;
}

void order_printer_t::field_name(const char* name)
{
    out_ << ' ' << name << '=';
}

void order_printer_t::child(const char* role, const printable_t* object)
{
    // The parent's line ends here, so its own fields must be written before its first child.
    end();
    order_printer_t nested(out_, indent_ + 1);
    if (!object) {
        // The role is printed only for a null child; a real one names itself through begin().
        nested.begin(role);
        nested.stream() << " null";
        return;
    }
    object->print(nested);
}

void order_printer_t::write(float v)
{
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.9g", double(v));
    out_ << buf;
}

void order_printer_t::write(double v)
{
    char buf[40];
    std::snprintf(buf, sizeof buf, "%.17g", v);
    out_ << buf;
}

void order_printer_t::write(const char* v)
{
    out_ << '"';
    for (; v && *v; ++v)
        put_utf8(out_, uint8_t(*v));
    out_ << '"';
}

void order_printer_t::write(const shared_wstring& v)
{
    out_ << '"';
    const wchar_t* s = v.c_str();
    const int n = v.length();
    for (int i = 0; i < n; ++i) {
        uint32_t c = uint16_t(s[i]);
        // Joins a surrogate pair into one code point and skips its second half: D83D DE00 becomes
        // 1F600. The bound check keeps a high half at the end of the text from reading past it.
        if (c >= 0xD800 && c < 0xDC00 && i + 1 < n && uint16_t(s[i + 1]) >= 0xDC00 && uint16_t(s[i + 1]) < 0xE000)
            c = 0x10000 + ((c - 0xD800) << 10) + (uint16_t(s[++i]) - 0xDC00);
        put_utf8(out_, c);
    }
    out_ << '"';
}

void order_printer_t::write(const shared_string& v)
{
    write(v.c_str());
}

void order_printer_t::write(const shared_u8string& v)
{
    write(reinterpret_cast<const char*>(v.c_str()));
}

void order_printer_t::write(const stratum::grid_rect_t& r)
{
    out_ << '(' << r.x0 << ',' << r.y0 << ',' << r.x1 << ',' << r.y1 << ')';
}

void order_printer_t::write(const stratum::grid_point_t& pt)
{
    out_ << '(' << pt.x << ',' << pt.y << ')';
}

std::string print_to_string(const printable_t& object)
{
    std::ostringstream out;
    {
        // The inner scope destroys the printer first, so its final newline is in the stream before
        // str() copies the text.
        order_printer_t p(out);
        object.print(p);
    }
    return out.str();
}

} // namespace tovel::battle::act
