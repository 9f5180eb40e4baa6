#include "app/bridge/CoreValues.h"

#include "app/support/Logging.h"

namespace minutari::app {

QString toQString(CoreStr text) {
  return QString::fromUtf8(reinterpret_cast<const char*>(text.ptr), static_cast<qsizetype>(text.len));
}

QString toQString(const ffi::CoreStringRef& text) { return toQString(text.as_str()); }

CoreOutcome takeResult(ffi::CoreResult&& result) {
  const ffi::CoreResult owned = std::move(result);
  return {.ok = owned.ok(), .message = toQString(owned.message())};
}

std::string utf8(const QString& text) { return text.toStdString(); }

FilePath toFilePath(const ffi::CoreStringRef& path) {
  const CoreStr bytes = path.as_str();
  return FilePath(QByteArray(reinterpret_cast<const char*>(bytes.ptr), static_cast<qsizetype>(bytes.len)));
}

FilePath takeFilePath(ffi::CoreString&& path) {
  const ffi::CoreString owned = std::move(path);
  return toFilePath(owned);
}

std::expected<FilePath, QString> takePathResult(ffi::CoreResult&& result) {
  const ffi::CoreResult owned = std::move(result);
  if (!owned.ok()) return std::unexpected(toQString(owned.message()));
  return toFilePath(owned.message());
}

std::expected<FilePath, QString> takePathResult(ffi::CoreResult&& result, QStringView operation) {
  auto outcome = takePathResult(std::move(result));
  if (!outcome) (void)logRefusal({.ok = false, .message = outcome.error()}, operation);
  return outcome;
}

CoreOutcome takeResult(ffi::CoreResult&& result, QStringView operation) {
  return logRefusal(takeResult(std::move(result)), operation);
}

CoreOutcome logRefusal(CoreOutcome outcome, QStringView operation) {
  if (!outcome.ok) qCWarning(lcCore).noquote() << QStringLiteral("%1 refused: %2").arg(operation, outcome.message);
  return outcome;
}

QString takeText(ffi::CoreString&& text) {
  const ffi::CoreString owned = std::move(text);
  return toQString(owned);
}

std::optional<QString> takeText(std::optional<ffi::CoreString>&& text) {
  if (!text) return std::nullopt;
  return takeText(std::move(*text));
}

QStringList takeTexts(ffi::CoreVec<ffi::CoreString>&& list) {
  return takeList(std::move(list), [](const ffi::CoreStringRef& text) { return toQString(text); });
}

}  // namespace minutari::app
