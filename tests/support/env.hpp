#pragma once

#include <optional>
#include <string>

namespace minutari::test {

// Sets (or, with nullopt, unsets) an environment variable and restores the old value at scope exit.
class ScopedEnv {
 public:
  ScopedEnv(std::string name, std::optional<std::string> value);
  ~ScopedEnv();
  ScopedEnv(const ScopedEnv&) = delete;
  ScopedEnv& operator=(const ScopedEnv&) = delete;

 private:
  std::string name_;
  std::optional<std::string> previous_;
};

}  // namespace minutari::test
