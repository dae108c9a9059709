// A whole page of pixels (640x480 colour indexes) that starts as colour 0 without being written:
// fresh anonymous memory is zero, and the system hands it out only where it is first touched, so a
// page costs memory and page faults only where something is drawn or copied.
#pragma once

#include <sys/mman.h>

#include <cstddef>
#include <cstdint>
#include <new>
#include <utility>

namespace qel::io {

class BlankPage {
 public:
  static constexpr size_t kSize = size_t(640) * 480;

  BlankPage() {
    void* block = mmap(nullptr, kSize, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (block == MAP_FAILED) throw std::bad_alloc();
    pixels_ = static_cast<uint8_t*>(block);
  }
  BlankPage(BlankPage&& other) noexcept : pixels_(std::exchange(other.pixels_, nullptr)) {}
  BlankPage& operator=(BlankPage&& other) noexcept {
    std::swap(pixels_, other.pixels_);
    return *this;
  }
  BlankPage(const BlankPage&) = delete;
  BlankPage& operator=(const BlankPage&) = delete;
  ~BlankPage() {
    if (pixels_) munmap(pixels_, kSize);
  }

  uint8_t* data() { return pixels_; }
  const uint8_t* data() const { return pixels_; }
  uint8_t& operator[](size_t i) { return pixels_[i]; }
  uint8_t operator[](size_t i) const { return pixels_[i]; }

 private:
  uint8_t* pixels_;
};

}  // namespace qel::io
