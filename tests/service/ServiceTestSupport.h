#pragma once
// Shared fixture pieces: a fresh home (user defaults), the virtual clock, and the service address.
#include "platform/base/RunLoop.h"
#include "platform/base/testing/ScopedHome.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <utility>

namespace servicetest {

// Sets (or, with no value, removes) one environment setting for the lifetime of the object, and puts
// back what was there before.
class ScopedEnv {
public:
    ScopedEnv(std::string name, const char* value) : name_(std::move(name)) {
        if (const char* old = std::getenv(name_.c_str())) previous_ = old, hadPrevious_ = true;
        if (value)
            ::setenv(name_.c_str(), value, 1);
        else
            ::unsetenv(name_.c_str());
    }
    ~ScopedEnv() {
        if (hadPrevious_)
            ::setenv(name_.c_str(), previous_.c_str(), 1);
        else
            ::unsetenv(name_.c_str());
    }
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

private:
    std::string name_;
    std::string previous_;
    bool hadPrevious_ = false;
};

// Points the client at a base URL for the lifetime of the object.
class ScopedApiBase : public ScopedEnv {
public:
    explicit ScopedApiBase(const std::string& base) : ScopedEnv("QUIBRA_API_BASE", base.c_str()) {}
};

class ServiceTest : public ::testing::Test {
protected:
    // Tests own their settings: the signing key of whoever runs them never reaches the client or the
    // service double (constructed before any member of a derived fixture).
    ScopedEnv signingKey_{"QUIBRA_SIGNING_KEY", nullptr};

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
