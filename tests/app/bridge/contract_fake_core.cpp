#include "tests/app/bridge/ContractCore.h"
#include "tests/app/fake_core/FakeCore.h"

namespace minutari::app {

std::shared_ptr<void> startContractCore() { return std::make_shared<fake::FakeCore>(); }

}  // namespace minutari::app
