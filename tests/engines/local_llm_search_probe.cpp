// Prints where the core found the local-model library ("loaded <path>") or why it did not ("error <text>").
#include "core/engines/local_llm.hpp"

#include <dlfcn.h>

#include <cstdio>

int main() {
  auto library = minutari::engines::local_llm::lib();
  if (!library) {
    std::printf("error %s\n", library.error().text().c_str());
    return 0;
  }
  Dl_info info{};
  dladdr(reinterpret_cast<void*>((*library)->summarize_v2), &info);
  std::printf("loaded %s\n", info.dli_fname);
  return 0;
}
