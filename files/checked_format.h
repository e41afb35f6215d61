// printf into a buffer with a format that is a compile-time Mazovia text (mazovia::Encode). The
// compiler's format check cannot see into such a text, so FormatChecked counts and types its
// conversions itself: a format whose conversions do not match the arguments does not compile.
#pragma once

#include <cstddef>
#include <cstdio>
#include <initializer_list>
#include <type_traits>

namespace zolt::checked_format {

enum class Arg { kInt, kUnsigned, kUnsignedShort, kText, kOther };

template <typename T>
constexpr Arg ArgOf() {
  using U = std::remove_cv_t<T>;
  if constexpr (std::is_same_v<U, int> || std::is_same_v<U, long>) return Arg::kInt;
  else if constexpr (std::is_same_v<U, unsigned> || std::is_same_v<U, unsigned long>) return Arg::kUnsigned;
  else if constexpr (std::is_same_v<U, unsigned short>) return Arg::kUnsignedShort;
  else if constexpr (std::is_same_v<U, const char*> || std::is_same_v<U, char*>) return Arg::kText;
  else return Arg::kOther;
}

// Whether the conversions of format take exactly the arguments, in order. Knows what the
// plug-in's texts use: flags, a width, %d %i %u %x %s %c %%, and the h length for unsigned short.
constexpr bool Matches(const char* format, std::initializer_list<Arg> args) {
  const Arg* next = args.begin();
  for (std::size_t i = 0; format[i] != 0; ++i) {
    if (format[i] != '%') continue;
    ++i;
    if (format[i] == '%') continue;
    while (format[i] == '-' || format[i] == '+' || format[i] == ' ' || format[i] == '#' ||
           format[i] == '0')
      ++i;
    while (format[i] >= '0' && format[i] <= '9') ++i;
    bool half = false;
    if (format[i] == 'h') half = true, ++i;
    Arg wanted = Arg::kOther;
    switch (format[i]) {
      case 'd': case 'i': case 'c': wanted = half ? Arg::kOther : Arg::kInt; break;
      case 'u': case 'x': case 'X': wanted = half ? Arg::kUnsignedShort : Arg::kUnsigned; break;
      case 's': wanted = half ? Arg::kOther : Arg::kText; break;
      default: return false;  // a conversion this check does not know
    }
    if (wanted == Arg::kOther || next == args.end() || *next != wanted) return false;
    ++next;
  }
  return next == args.end();
}

// The format's bytes: a Mazovia text's, or a plain array's.
template <std::size_t N>
constexpr const char* TextOf(const char (&format)[N]) {
  return format;
}
template <typename Text>
constexpr const char* TextOf(const Text& format) {
  return format.c_str();
}

}  // namespace zolt::checked_format

namespace zolt {

// std::snprintf(buffer, size, kFormat, args...), with kFormat's conversions checked against the
// arguments' types when it compiles.
template <const auto& kFormat, typename... Args>
int FormatChecked(char* buffer, std::size_t size, Args... args) {
  static_assert(checked_format::Matches(checked_format::TextOf(kFormat),
                                        {checked_format::ArgOf<Args>()...}),
                "the format's conversions do not match the arguments");
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
#pragma GCC diagnostic ignored "-Wformat-security"
  return std::snprintf(buffer, size, checked_format::TextOf(kFormat), args...);
#pragma GCC diagnostic pop
}

}  // namespace zolt
