#pragma once

// What the settings tests share: the stand-in core, a key store in memory, a temporary home folder and a
// settings model over them, on a machine of 8 GB.

#include "app/settings/SettingsModel.h"
#include "tests/app/fake_core/FakeCore.h"
#include "tests/app/testing/ScriptedKeyStore.h"

#include <QDir>
#include <QTemporaryDir>

#include <memory>
#include <string>
#include <vector>

namespace minutari::app {

inline QStringList texts(std::initializer_list<const char*> items) {
  QStringList list;
  for (const char* item : items) list.append(QString::fromUtf8(item));
  return list;
}

class SettingsTestBench {
 public:
  SettingsTestBench() {
    core.handlers().default_summary_prompt = [] { return std::string("Summarise the meeting."); };
    core.handlers().default_speaker_id_prompt = [] { return std::string("Name the speakers."); };
    core.handlers().default_category_prompt = [] { return std::string("Suggest tags."); };
    model = std::make_unique<SettingsModel>(machine());
  }

  SettingsModel::Machine machine() {
    return {&keys, [this] { return screenCapture; },
            McpRegistration(home.path(), QDir(home.path()).filePath(QStringLiteral("bin/minutari-mcp"))), 8000000000};
  }

  // The calls of the named functions, "function(arg, arg)", in the order made.
  std::vector<std::string> callsTo(const std::vector<std::string>& functions) const {
    std::vector<std::string> made;
    for (const auto& call : core.calls()) {
      if (std::find(functions.begin(), functions.end(), call.function) == functions.end()) continue;
      std::string text = call.function + "(";
      for (std::size_t i = 0; i < call.arguments.size(); ++i) text += (i > 0 ? ", " : "") + call.arguments[i];
      made.push_back(text + ")");
    }
    return made;
  }

  fake::FakeCore core;
  ScriptedKeyStore keys;
  QTemporaryDir home;
  bool screenCapture = true;
  std::unique_ptr<SettingsModel> model;
};

}  // namespace minutari::app
