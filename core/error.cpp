#include "core/error.hpp"

namespace minutari {

std::string Error::text() const {
  std::string joined = chain_.front();
  for (std::size_t i = 1; i < chain_.size(); ++i) {
    joined += ": ";
    joined += chain_[i];
  }
  return joined;
}

}  // namespace minutari
