#pragma once

// The generic list operations behind every Vec_<Element>_<operation>. A list owns its elements; `get`
// lends a pointer into its storage, so elements are never registered as handles of their own.

#include "bridge/handles.hpp"

#include <cstddef>
#include <type_traits>

namespace minutari::bridge {

template <class List>
using ElementOf = typename decltype(List::items)::value_type;

template <class List>
constexpr bool is_float_list = std::is_same_v<ElementOf<List>, float>;

template <class List>
List* list_new() {
  return issue(List{});
}

template <class List>
void list_release(List* list, const char* symbol) {
  release(list, symbol);
}

template <class List>
std::size_t list_len(const List* list, const char* symbol) {
  if (list == nullptr) {
    refuse(symbol, "null handle");
    return 0;
  }
  return list->items.size();
}

template <class List>
auto list_get(const List* list, std::size_t index, const char* symbol) {
  const bool present = list != nullptr && index < list->items.size();
  if (list == nullptr) refuse(symbol, "null handle");
  if constexpr (is_float_list<List>) {
    return present ? CoreOptF32{true, list->items[index]} : CoreOptF32{false, 0.0F};
  } else {
    return present ? &list->items[index] : nullptr;
  }
}

template <class List>
auto list_get_mut(List* list, std::size_t index, const char* symbol) {
  if constexpr (is_float_list<List>) {
    return list_get(static_cast<const List*>(list), index, symbol);
  } else {
    return const_cast<ElementOf<List>*>(list_get(static_cast<const List*>(list), index, symbol));
  }
}

template <class List>
auto list_as_ptr(const List* list, const char* symbol) -> const ElementOf<List>* {
  if (list == nullptr) {
    refuse(symbol, "null handle");
    return nullptr;
  }
  // Never null, even for an empty list, though nothing may then be read there.
  if (list->items.empty()) return reinterpret_cast<const ElementOf<List>*>(alignof(ElementOf<List>));
  return list->items.data();
}

template <class List>
void list_push(List* list, float value, const char* symbol) requires is_float_list<List> {
  if (list == nullptr) return refuse(symbol, "null handle");
  list->items.push_back(value);
}

// The element's handle is consumed: its value moves into the list.
template <class List>
void list_push(List* list, ElementOf<List>* element, const char* symbol) requires(!is_float_list<List>) {
  if (list == nullptr) return refuse(symbol, "null handle");
  ElementOf<List> value;
  if (!reclaim(element, value)) return refuse(symbol, "element is not a live handle");
  list->items.push_back(std::move(value));
}

template <class List>
auto list_pop(List* list, const char* symbol) {
  const bool present = list != nullptr && !list->items.empty();
  if (list == nullptr) refuse(symbol, "null handle");
  if constexpr (is_float_list<List>) {
    if (!present) return CoreOptF32{false, 0.0F};
    const float value = list->items.back();
    list->items.pop_back();
    return CoreOptF32{true, value};
  } else {
    if (!present) return static_cast<ElementOf<List>*>(nullptr);
    auto* popped = issue(std::move(list->items.back()));
    list->items.pop_back();
    return popped;
  }
}

}  // namespace minutari::bridge
