/*
 * Runs the shared SecureStoreContract cases against MemorySecureStore, which a small maker type
 * builds for them.
 */
#include "SecureStoreContract.h"

#include "fakes/MemorySecureStore.h"

namespace {
struct MemoryStoreMaker {
    static std::unique_ptr<platform::SecureStore> make(const QString&) {
        return std::make_unique<platform::fakes::MemorySecureStore>();
    }
};
} // namespace

INSTANTIATE_TYPED_TEST_SUITE_P(Memory, SecureStoreContract, MemoryStoreMaker);
