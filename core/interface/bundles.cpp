#include "core/interface/bundles.hpp"

#include "core/interface/meeting_lengths.hpp"
#include "core/interface/with_db.hpp"
#include "core/text.hpp"
#include "core/transfer/export.hpp"
#include "core/transfer/import.hpp"

namespace minutari::interface {

std::vector<std::string> meeting_ids_of(std::string_view lines) {
  std::vector<std::string> ids;
  std::size_t start = 0;
  while (start <= lines.size()) {
    std::size_t end = lines.find('\n', start);
    if (end == std::string_view::npos) end = lines.size();
    std::string_view line = lines.substr(start, end - start);
    if (line.ends_with('\r') && end < lines.size()) line.remove_suffix(1);
    if (auto id = text::trim_white_space(line); !id.empty()) ids.push_back(std::move(id));
    start = end + 1;
  }
  return ids;
}

CoreResult export_meetings_bundle(std::string_view meeting_ids, std::string_view destination) {
  return change([&](db::Db& db) {
    return transfer::export_bundle(db, meeting_ids_of(meeting_ids), std::filesystem::path(std::string(destination)));
  });
}

CoreResult import_meetings_bundle(std::string_view bundle_path) {
  auto imported = transfer::import_meetings_bundle(std::filesystem::path(std::string(bundle_path)));
  if (imported) keep_lengths(*imported);
  return core_result(std::move(imported), [](const std::vector<std::string>& ids) { return decimal(ids.size()); });
}

}  // namespace minutari::interface
