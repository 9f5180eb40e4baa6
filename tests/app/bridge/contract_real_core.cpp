#include "tests/app/bridge/ContractCore.h"

namespace minutari::app {

std::shared_ptr<void> startContractCore() { return nullptr; }

}  // namespace minutari::app
