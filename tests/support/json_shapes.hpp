#pragma once

#include <string>
#include <string_view>

// JSON texts of awkward shapes and a chosen size, as a client that floods a server sends them.
namespace minutari::test {

// An object of `count` distinct keys of four letters or digits, each with the value 0: nine bytes a key.
inline std::string many_keys(int count) {
  static constexpr std::string_view symbols = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
  std::string object = "{";
  for (int key = 0; key < count; ++key) {
    if (key > 0) object += ',';
    object += '"';
    for (int place = 0, rest = key; place < 4; ++place, rest /= static_cast<int>(symbols.size())) {
      object += symbols[static_cast<std::size_t>(rest) % symbols.size()];
    }
    object += "\":0";
  }
  return object + "}";
}

// An array of `count` empty objects: three bytes each.
inline std::string empty_objects(int count) {
  std::string array = "[";
  for (int element = 0; element < count; ++element) array += element > 0 ? ",{}" : "{}";
  return array + "]";
}

// `depth` empty arrays, each inside the one before: two bytes a level.
inline std::string deep_arrays(int depth) {
  return std::string(static_cast<std::size_t>(depth), '[') + std::string(static_cast<std::size_t>(depth), ']');
}

}  // namespace minutari::test
