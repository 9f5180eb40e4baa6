#include "core/db/lower_case.hpp"

#include <unicode/bytestream.h>
#include <unicode/casemap.h>
#include <unicode/normalizer2.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>

#include <algorithm>
#include <cstdint>

namespace minutari::db {

std::string lower_case(std::string_view text) {
  // Searches lower-case every title, summary and speaker label: ASCII text, the common case, is done in one
  // pass that the compiler vectorises, and only text with other characters goes through ICU.
  std::string lowered(text);
  unsigned char high_bits = 0;
  for (char& c : lowered) {
    const auto byte = static_cast<unsigned char>(c);
    high_bits |= byte;
    c = static_cast<char>(static_cast<unsigned char>(byte - 'A') < 26 ? byte + ('a' - 'A') : byte);
  }
  if ((high_bits & 0x80) == 0) return lowered;

  lowered.clear();
  if (text.size() > static_cast<std::size_t>(INT32_MAX)) return std::string(text);
  icu::StringByteSink<std::string> sink(&lowered);
  UErrorCode status = U_ZERO_ERROR;
  icu::CaseMap::utf8ToLower("", 0, icu::StringPiece(text.data(), static_cast<int32_t>(text.size())), sink, nullptr,
                            status);
  if (U_FAILURE(status)) return std::string(text);
  return lowered;
}

std::string search_folded(std::string_view text) {
  std::string lowered = lower_case(text);
  if (std::ranges::all_of(lowered, [](char c) { return (static_cast<unsigned char>(c) & 0x80) == 0; })) return lowered;
  UErrorCode status = U_ZERO_ERROR;
  const icu::Normalizer2* decompose = icu::Normalizer2::getNFDInstance(status);
  if (U_FAILURE(status)) return lowered;
  const icu::UnicodeString decomposed = decompose->normalize(icu::UnicodeString::fromUTF8(lowered), status);
  if (U_FAILURE(status)) return lowered;
  icu::UnicodeString bare;
  for (int32_t at = 0; at < decomposed.length(); at = decomposed.moveIndex32(at, 1)) {
    const UChar32 c = decomposed.char32At(at);
    if (u_charType(c) != U_NON_SPACING_MARK) bare.append(c);
  }
  std::string folded;
  bare.toUTF8String(folded);
  return folded;
}

}  // namespace minutari::db
