#pragma once
#include <string>

#include "exchange/journey_json.h"
#include "model/car.h"

// The journeys for a spreadsheet set to Czech (LibreOffice Calc, Excel), the
// bytes `jizdopis-cli export --format csv` writes: UTF-8 with a byte order
// mark, fields separated by ';', lines ended by CRLF, a header row with the
// JSON names, texts in double quotes with a quote doubled, numbers and the
// start bare.  A text that begins like a formula gets a leading '.
// A part (journey_json.h) gives its journeys with their numbers in the document.
std::string CarToCsv(const CCar& car, const CExportPart* part = nullptr);

// One text field of that dialect, from Windows-1250.
std::string CsvText(const std::string& cp1250);
// The same from UTF-8.
std::string CsvTextUtf8(std::string utf8);
