#pragma once

// The application's side of the core seam: every result of the core becomes a Qt value at once and its
// handle is released right there, exactly once (the wrappers' owners release on destruction). Texts are
// decoded as UTF-8 with U+FFFD in place of ill-formed bytes, so a bad byte never stops the application.

#include "app/support/FilePath.h"
#include "minutari_core.hpp"

#include <QList>
#include <QString>
#include <QStringList>

#include <expected>
#include <type_traits>
#include <utility>

namespace minutari::app {

namespace ffi = minutari::ffi;

QString toQString(const ffi::CoreStringRef& text);
QString toQString(CoreStr text);
// A text as the core takes it.
std::string utf8(const QString& text);

// Paths are the file system's bytes, not UTF-8: the core hands them out and takes them as they are, and the
// application keeps them so (FilePath), never as texts.
FilePath toFilePath(const ffi::CoreStringRef& path);
FilePath takeFilePath(ffi::CoreString&& path);

// A changing call's answer: on success the payload (an id, a count, paths), else the error message. A caller
// handles a refusal, or lets `takeResult` log it under the operation's name; none is dropped.
struct [[nodiscard]] CoreOutcome {
  bool ok = false;
  QString message;
};
CoreOutcome takeResult(ffi::CoreResult&& result);
// The same, logging a refusal as "<operation> refused: <message>".
CoreOutcome takeResult(ffi::CoreResult&& result, QStringView operation);
// A call whose payload on success is a path: read as one, else the error message.
std::expected<FilePath, QString> takePathResult(ffi::CoreResult&& result);
// The same, logging a refusal as `takeResult` does.
std::expected<FilePath, QString> takePathResult(ffi::CoreResult&& result, QStringView operation);
// Logs `outcome` as above when it is a refusal, and hands it on.
CoreOutcome logRefusal(CoreOutcome outcome, QStringView operation);

QString takeText(ffi::CoreString&& text);
std::optional<QString> takeText(std::optional<ffi::CoreString>&& text);

// The present elements of a list, each converted by `convert`; absent ones are skipped.
template <class Element, class Convert>
auto takeList(ffi::CoreVec<Element>&& list, Convert convert) {
  using View = typename decltype(list.get(0))::value_type;
  QList<std::invoke_result_t<Convert, const View&>> values;
  const ffi::CoreVec<Element> owned = std::move(list);
  values.reserve(owned.len());
  for (int64_t i = 0; i < owned.len(); ++i) {
    if (auto element = owned.get(i)) values.append(convert(*element));
  }
  return values;
}

QStringList takeTexts(ffi::CoreVec<ffi::CoreString>&& list);

// An optional record of the core as an optional Qt value.
template <class Owned, class Convert>
auto takeOptional(std::optional<Owned>&& record, Convert convert) {
  using Value = std::invoke_result_t<Convert, const Owned&>;
  if (!record) return std::optional<Value>();
  const Owned owned = std::move(*record);
  return std::optional<Value>(convert(owned));
}

}  // namespace minutari::app
