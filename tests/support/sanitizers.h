// Whether this test program runs under the address sanitizer (the sanitizer build): some runs
// take longer there, and a plugin built with it loads only into a host built with it.
#pragma once

namespace qel::test {

constexpr bool UnderAddressSanitizer() {
#if defined(__SANITIZE_ADDRESS__)
  return true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
  return true;
#endif
#endif
  return false;
}

}  // namespace qel::test
