// A conversion writer (foundation/transcode/writer.h) that fills a shared string: the conversion
// writes straight into a new block, and commit hands it to the target handle (an empty result
// stores the null handle). Abort leaves the target's previous value untouched.
#pragma once
#include "foundation/strings/shared_string.h"
#include "foundation/transcode/writer.h"

namespace tovel {

template <class T>
class shared_string_writer_t final : public TRANS_CODE::Writer<T> {
public:
    explicit shared_string_writer_t(basic_string_t<T>& target) : target_(target) {}
    ~shared_string_writer_t() override { drop(); }
    shared_string_writer_t(const shared_string_writer_t&) = delete;
    shared_string_writer_t& operator=(const shared_string_writer_t&) = delete;

    TRANS_CODE::WriterBuffer<T> allocate(size_t n) override
    {
        drop();
        int room = int(n > 0x7FFFFFFE ? 0x7FFFFFFE : n);
        block_ = detail::allocate_string_block<T>(room);
        return {detail::string_chars<T>(block_), room};
    }
    void commit(int length) override
    {
        basic_string_t<T> made;
        if (block_ && length > 0) {
            detail::finish_string_block<T>(block_, length);
            made = basic_string_t<T>::adopt(block_);
            block_ = nullptr;
        }
        drop();
        target_.move_assign(made);
    }
    void abort() override { drop(); }

private:
    void drop() noexcept
    {
        if (block_) detail::free_string_block(block_);
        block_ = nullptr;
    }

    basic_string_t<T>& target_;
    detail::string_header* block_ = nullptr;
};

} // namespace tovel
