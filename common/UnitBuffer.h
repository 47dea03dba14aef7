#pragma once

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>
#include <type_traits>

// A growing array of plain units (bytes, UTF-16 units, offsets) in one malloc'd block. Unlike a
// std::vector it grows and shrinks with realloc, which for a large block moves its pages rather
// than copying them: a fill that reserves a generous bound and gives the rest back at its end
// touches each page it keeps once, and no page it never writes. Fresh pages are the main cost of
// filling a large catalogue. Units past the size are not initialised.
template <typename Unit> class UnitBuffer {
    static_assert(std::is_trivially_copyable_v<Unit>);

public:
    UnitBuffer() = default;
    UnitBuffer(const UnitBuffer& other) { Append(other.data_, other.size_); }
    UnitBuffer(UnitBuffer&& other) noexcept
        : data_(other.data_), size_(other.size_), capacity_(other.capacity_) {
        other.data_ = nullptr;
        other.size_ = other.capacity_ = 0;
    }
    UnitBuffer& operator=(UnitBuffer other) noexcept {
        std::swap(data_, other.data_);
        std::swap(size_, other.size_);
        std::swap(capacity_, other.capacity_);
        return *this;
    }
    ~UnitBuffer() { std::free(data_); }

    size_t size() const { return size_; }
    bool empty() const { return size_ == 0; }
    Unit* data() { return data_; }
    const Unit* data() const { return data_; }
    Unit& operator[](size_t i) { return data_[i]; }
    const Unit& operator[](size_t i) const { return data_[i]; }
    const Unit* begin() const { return data_; }
    const Unit* end() const { return data_ + size_; }

    void reserve(size_t count) {
        if (count > capacity_)
            Reallocate(count);
    }
    // Room for count more units; returns where they go, and counts them in the size.
    Unit* Grow(size_t count) {
        if (count > capacity_ - size_)
            Reallocate(std::max(size_ + count, capacity_ + capacity_ / 2 + 16));
        Unit* at = data_ + size_;
        size_ += count;
        return at;
    }
    void push_back(Unit unit) { *Grow(1) = unit; }
    void Append(const Unit* units, size_t count) {
        if (count)
            std::memcpy(Grow(count), units, count * sizeof(Unit));
    }
    // Shrinking keeps the capacity; growing leaves the new units as they are.
    void resize(size_t count) {
        if (count > size_)
            Grow(count - size_);
        size_ = count;
    }
    void clear() { size_ = 0; }
    void Erase(size_t at, size_t count) {
        std::memmove(data_ + at, data_ + at + count, (size_ - at - count) * sizeof(Unit));
        size_ -= count;
    }
    // Makes room for count units at at, moving the rest up; returns where they go.
    Unit* Insert(size_t at, size_t count) {
        Grow(count);
        std::memmove(data_ + at + count, data_ + at, (size_ - count - at) * sizeof(Unit));
        return data_ + at;
    }
    void shrink_to_fit() {
        if (size_ == 0) {
            std::free(data_);
            data_ = nullptr;
            capacity_ = 0;
        } else if (capacity_ > size_) {
            Reallocate(size_);
        }
    }

    bool operator==(const UnitBuffer& other) const {
        return size_ == other.size_ &&
               (size_ == 0 || std::memcmp(data_, other.data_, size_ * sizeof(Unit)) == 0);
    }

private:
    void Reallocate(size_t count) {
        if (count > size_t(-1) / sizeof(Unit))
            throw std::bad_alloc();
        void* moved = std::realloc(data_, count * sizeof(Unit));
        if (!moved)
            throw std::bad_alloc();
        data_ = static_cast<Unit*>(moved);
        capacity_ = count;
    }

    Unit* data_ = nullptr;
    size_t size_ = 0;
    size_t capacity_ = 0;
};
