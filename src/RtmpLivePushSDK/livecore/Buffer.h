#pragma once
// A heap byte buffer with a fixed capacity and a used size.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>

namespace livecore {

template <typename T>
class TBuffer {
public:
    TBuffer() = default;
    explicit TBuffer(size_t capacity) { resize(capacity); }

    // Copies at most the capacity to the start; that becomes the size.
    size_t put(const T* src, size_t count) {
        size_t n = std::min(count, capacity_);
        if (n && src) std::memcpy(data_.get(), src, n * sizeof(T));
        size_ = n;
        return n;
    }
    // Start of the data and at most the used size.
    size_t read(const T** out, size_t count) const {
        *out = data_.get();
        return std::min(count, size_);
    }
    void setSize(size_t size) { size_ = std::min(size, capacity_); }
    size_t size() const { return size_; }
    size_t capacity() const { return capacity_; }
    void clear() { size_ = 0; }
    T* data() { return data_.get(); }
    const T* data() const { return data_.get(); }
    // Drops the contents and allocates the new capacity (none for 0).
    void resize(size_t capacity) {
        data_.reset(capacity ? new T[capacity] : nullptr);
        capacity_ = capacity;
        size_ = 0;
    }

private:
    std::unique_ptr<T[]> data_;
    size_t capacity_ = 0;
    size_t size_ = 0;
};

using Buffer = TBuffer<uint8_t>;

} // namespace livecore
