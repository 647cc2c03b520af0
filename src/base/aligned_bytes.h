#pragma once
// A byte buffer whose start lies on a chosen power-of-two boundary: reads
// from a raw volume need buffers aligned to its sectors, which ordinary
// heap memory is not.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <new>
#include <span>

namespace qv {

namespace detail {

struct AlignedFree {
    std::size_t alignment = 1;
    void operator()(std::uint8_t* p) const { ::operator delete(p, std::align_val_t{alignment}); }
};

}  // namespace detail

class AlignedBytes {
public:
    AlignedBytes() = default;
    // Uninitialised bytes; alignment is a power of two.
    AlignedBytes(std::size_t size, std::size_t alignment)
        : p_(static_cast<std::uint8_t*>(::operator new(size ? size : 1, std::align_val_t{alignment})),
             detail::AlignedFree{alignment}),
          size_(size) {}

    std::uint8_t* data() const { return p_.get(); }
    std::size_t size() const { return size_; }
    std::span<std::uint8_t> span() const { return {p_.get(), size_}; }

private:
    std::unique_ptr<std::uint8_t, detail::AlignedFree> p_;
    std::size_t size_ = 0;
};

}  // namespace qv
