#pragma once
#include <gtest/gtest.h>

class QApplication;

namespace testenv {

// The one QApplication of a test binary, made on first use (after the test
// harness has pointed the settings and temporary files at its own folder).
QApplication& QtApp();

// Makes the application before the first test runs.
class QtAppEnvironment : public ::testing::Environment {
public:
    void SetUp() override { QtApp(); }
};

} // namespace testenv
