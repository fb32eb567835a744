#pragma once
// Shared fixture pieces: a fresh home (user defaults), the virtual clock, and the service address.
#include "platform/base/RunLoop.h"
#include "platform/base/testing/ScopedHome.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>

namespace servicetest {

// Points the client at a base URL for the lifetime of the object.
class ScopedApiBase {
public:
    explicit ScopedApiBase(const std::string& base) {
        if (const char* old = std::getenv("QUIBRA_API_BASE")) previous_ = old, hadPrevious_ = true;
        ::setenv("QUIBRA_API_BASE", base.c_str(), 1);
    }
    ~ScopedApiBase() {
        if (hadPrevious_)
            ::setenv("QUIBRA_API_BASE", previous_.c_str(), 1);
        else
            ::unsetenv("QUIBRA_API_BASE");
    }

private:
    std::string previous_;
    bool hadPrevious_ = false;
};

class ServiceTest : public ::testing::Test {
protected:
    void SetUp() override {
        base::RunLoop::main().reset();
        home_ = std::make_unique<base::testing::ScopedHome>();
    }
    void TearDown() override {
        base::RunLoop::main().reset();
        home_.reset();
    }
    std::unique_ptr<base::testing::ScopedHome> home_;
};

} // namespace servicetest
