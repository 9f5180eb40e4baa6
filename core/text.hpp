#pragma once

#include <string>
#include <string_view>

// Text handling shared by the core. Texts are UTF-8; character tests use Unicode properties (ICU), never the
// C locale's isspace/tolower.
namespace minutari::text {

// Unicode scalar values of a UTF-8 text; each ill-formed sequence becomes U+FFFD.
std::u32string decode_utf8(std::string_view bytes);
void append_utf8(std::string& out, char32_t scalar);
std::string encode_utf8(std::u32string_view scalars);
// Whether `bytes` are well-formed UTF-8 (no surrogates, no overlong forms, nothing past U+10FFFF).
bool is_utf8(std::string_view bytes);
// The text with every ill-formed sequence replaced by U+FFFD.
std::string valid_utf8(std::string_view bytes);
// Where byte `offset` of `bytes` lies in valid_utf8(bytes): the start of the character holding it, the end
// for an offset at or past the end.
std::size_t offset_in_valid_utf8(std::string_view bytes, std::size_t offset);

// Unicode White_Space property.
bool is_white_space(char32_t scalar);
// Removes Unicode white space at both ends (ill-formed sequences come back as U+FFFD).
std::string trim_white_space(std::string_view text);
// The same bytes without the Unicode white space at either end; ill-formed sequences are kept as they are.
std::string_view trim_white_space_view(std::string_view text);

// Unicode Alphabetic property.
bool is_alphabetic(char32_t scalar);
// Full Unicode lower-casing, independent of any language (ill-formed sequences come back as U+FFFD).
std::string to_lower(std::string_view text);

// Equal lengths and equal bytes once A-Z are mapped to a-z; nothing else is folded.
bool equals_ascii_case_insensitive(std::string_view a, std::string_view b);
// Whether `text` contains `part` once both are lower-cased in full.
bool mentions(std::string_view text, std::string_view part);
// The first `max_chars` Unicode scalar values of `text`, with "…" appended when that cut something off.
std::string cut_with_ellipsis(std::string_view text, std::size_t max_chars);

// The start of the character holding byte `offset` (the offset itself when it is a boundary or the end).
std::size_t char_boundary_at_or_before(std::string_view text, std::size_t offset);
// The end of the character starting at `offset`; an ill-formed sequence counts as one character.
std::size_t next_char_boundary(std::string_view text, std::size_t offset);

}  // namespace minutari::text
