#pragma once
#include <QFont>

// The fixed screen font of the journey list: small enough that a text box
// fits a 16-pixel row, the same at every screen resolution.
QFont ListFont();
