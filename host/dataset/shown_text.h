// Texts from outside (keys and texts of a data set) as an error message quotes them: control
// characters escaped, so that a message stays one readable line, and long texts cut.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace torvel {

// At most this many characters of a quoted text are shown; a longer one ends in "...".
constexpr std::size_t kShownCharacters = 40;

// UTF-8 text with C0 and C1 control characters and DEL as \n, \t, \r or \u00XX, a byte that
// is not UTF-8 as \xNN, and everything after the first maxCharacters characters as "...".
std::string ShownText(std::string_view utf8, std::size_t maxCharacters = kShownCharacters);

}  // namespace torvel
