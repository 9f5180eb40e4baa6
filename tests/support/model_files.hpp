#pragma once

#include "core/models/catalogue.hpp"
#include "tests/support/env.hpp"
#include "tests/support/model_host.hpp"
#include "tests/support/temp_dir.hpp"

#include <chrono>
#include <cstdint>
#include <functional>

namespace minutari::test {

// A fresh data home, so a models folder of its own, whose downloads come from a loopback host: where every test
// of model files starts. The download states are the process's: a download the scope saw fail is made to end
// as one that finds its files in place, so that the next scope finds each state as its disk says.
struct ModelHome {
  ModelHome() = default;
  ~ModelHome();
  ModelHome(const ModelHome&) = delete;
  ModelHome& operator=(const ModelHome&) = delete;

  ModelHost host;
  TempDir data_home;
  ScopedEnv data_env{"XDG_DATA_HOME", data_home.path().string()};
  ScopedEnv host_env{"MINUTARI_MODEL_BASE_URL", host.base_url()};
};

// Places a catalogue file in the models folder as a sparse file of `size` bytes (its floor by default):
// complete as far as the size floor can tell, without writing gigabytes. Its digest is recorded as a download
// records it, so it counts as unchanged until it changes.
void place_model_file(const models::ModelFile& file, int64_t size_offset = 0);
void place_whisper_variant(uint8_t variant);
void remove_model_file(const models::ModelFile& file);

// Serves a catalogue file from `host` with a generated body a little above its floor.
void serve_model_file(ModelHost& host, const models::ModelFile& file);
uint64_t served_size(const models::ModelFile& file);

}  // namespace minutari::test
