#pragma once
#include <memory>

#include "dialogs/journey_dialogs.h"

class QWidget;

// The Qt dialogs of the journey commands, modal to the given window.
std::unique_ptr<IDialogRunner> CreateQtDialogRunner(QWidget* parent);
