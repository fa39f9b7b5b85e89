#pragma once

#include <cmath>
#include <concepts>
#include <cstdint>
#include <limits>

namespace effects {

// Limits a mixed channel value to [-1, 1]; a NaN passes unchanged (the conversion below writes it
// as silence).
inline float clamp_mix(float x) {
  if (std::fabs(x) > 1.0F) return std::fmin(1.0F, std::fmax(-1.0F, x));
  return x;
}

namespace detail {

// Truncates `scaled` toward zero into a signed integer, saturating at the type's limits; NaN
// becomes 0. `scaled` is x × 2^(bits-1) in single precision.
template <std::signed_integral T>
T saturate_truncated(float scaled) {
  constexpr float kTop = -static_cast<float>(std::numeric_limits<T>::min());  // 2^(bits-1)
  if (std::isnan(scaled)) return 0;
  if (scaled >= kTop) return std::numeric_limits<T>::max();
  if (scaled <= -kTop) return std::numeric_limits<T>::min();
  return static_cast<T>(scaled);
}

}  // namespace detail

// Converts one clamped mix value to a device sample. Signed integers: x × 2^(bits-1) in single
// precision, truncated toward zero and saturated; unsigned integers: the signed value moved up by
// 2^(bits-1); floats: x itself. A NaN is written as the format's silence.
template <typename T>
T to_sample(float x) {
  if constexpr (std::floating_point<T>) {
    return std::isnan(x) ? T{0} : static_cast<T>(x);
  } else if constexpr (std::signed_integral<T>) {
    constexpr float kScale = -static_cast<float>(std::numeric_limits<T>::min());
    return detail::saturate_truncated<T>(x * kScale);
  } else {
    using Signed = std::make_signed_t<T>;
    constexpr T kOffset = T{1} << (std::numeric_limits<T>::digits - 1);
    return static_cast<T>(static_cast<T>(to_sample<Signed>(x)) + kOffset);
  }
}

}  // namespace effects
