#pragma once
#include <gtest/gtest.h>

#include <QFont>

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

// Makes the dialogs' font a fixed one while it lives: DejaVu Sans of 13
// pixels (fonts-dejavu-core), so that places in pixels do not depend on the
// desktop's font.  Its 52 letters take 420 pixels and a line 15: a dialog
// unit is 2 pixels across (8 / 4) and 15 / 8 down.
class ScopedDialogFont {
public:
    ScopedDialogFont();
    ~ScopedDialogFont();
    ScopedDialogFont(const ScopedDialogFont&) = delete;
    ScopedDialogFont& operator=(const ScopedDialogFont&) = delete;

private:
    QFont m_old;
};

} // namespace testenv
