#pragma once
#include <QString>
#include <functional>
#include <string>

class QWidget;

// "Save as" for an export: the save dialog (title, the file type "NAME
// (*.SUFFIX)" beside "Všechny soubory (*)", the suggested file name), then
// the text made by text() written there, the file replaced only once it is
// written whole.  A failure is shown in a warning under warningTitle.
// Returns the path written, empty when nothing was (cancelled or failed).
QString SaveTextAs(QWidget* parent, const QString& title, const QString& typeName, const QString& suffix,
                   const QString& suggested, const std::function<std::string()>& text, const QString& warningTitle);
