#pragma once

// LEGION_ASAN is 1 in an address-sanitizer build under either compiler: gcc says so with
// __SANITIZE_ADDRESS__, clang only through __has_feature, which gcc 12 does not have.
#if defined(__SANITIZE_ADDRESS__)
#define LEGION_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define LEGION_ASAN 1
#endif
#endif
#ifndef LEGION_ASAN
#define LEGION_ASAN 0
#endif
