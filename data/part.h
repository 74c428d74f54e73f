// One part of the persistent game state: a value that the game works on and the encoded blob
// that a save carries. A part decodes its blob on first use and encodes its value again only
// when a save asks for the blob after a change, so an unchanged part costs nothing to save and
// a loaded part costs nothing until it is used.
//
// Invariants: after reset() a part holds its default value, decoded, with an empty stale blob;
// after set_blob() it holds a valid blob and is not decoded. A part that is not decoded always
// has a valid blob, so the value can be rebuilt from it.
//
// The codec (Codec::reset, Codec::decode, Codec::encode) gives a part its default, fills the
// value from a decoded tree (elements that are missing or of the wrong kind keep the default;
// decoding never fails) and encodes the value. Game thread only.
#pragma once

#include <cstdint>
#include <utility>
#include <vector>

#include "foundation/tlib/value_reader.h"

namespace tovel::data {

template <typename T, typename Codec>
class part_t {
public:
    using value_type = T;

    // The value starts as T's own default (or the given one); the reset of all game data gives
    // every part its codec's default before the game uses it.
    part_t() = default;
    explicit part_t(T initial) : value_(std::move(initial)) {}

    // The value, decoded first when needed.
    const T& get() { return ensure_decoded(); }
    // The value for writing: decoded first, and the blob becomes stale.
    T& edit()
    {
        ensure_decoded();
        blob_valid_ = 0;
        return value_;
    }
    // Marks the blob stale (after a change made through a reference taken earlier).
    void touch() { blob_valid_ = 0; }

    T& ensure_decoded()
    {
        if (decoded_)
            return value_;
        Codec::reset(value_);
        if (blob_valid_ && !blob_.empty()) {
            const uint8_t* cursor = blob_.data();
            packed_value_t root = decode_value(cursor, blob_.data() + blob_.size(), false);
            Codec::decode(value_, root);
        }
        decoded_ = 1;
        return value_;
    }

    // The encoded form, encoded again first when it is stale.
    const std::vector<uint8_t>& blob()
    {
        if (!blob_valid_) {
            blob_ = Codec::encode(ensure_decoded());
            blob_valid_ = 1;
        }
        return blob_;
    }
    bool blob_valid() const { return blob_valid_ != 0; }
    bool decoded() const { return decoded_ != 0; }

    // Takes the encoded form of a loaded save: the value is decoded on its next use.
    void set_blob(const uint8_t* first, const uint8_t* last)
    {
        blob_.assign(first, last);
        blob_valid_ = 1;
        decoded_ = 0;
    }
    // The new-game state: default value, decoded, empty stale blob.
    void reset()
    {
        Codec::reset(value_);
        decoded_ = 1;
        blob_.clear();
        blob_valid_ = 0;
    }

    // The raw value without decoding (for codecs and tests that know the part is decoded).
    T& raw_value() { return value_; }

private:
    T value_{};
    int32_t decoded_ = 1;
    std::vector<uint8_t> blob_;
    int32_t blob_valid_ = 0;
};

} // namespace tovel::data
