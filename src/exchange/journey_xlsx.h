#pragma once
#include <string>

class CCar;
struct CExportPart;

// The logbook as a spreadsheet file (.xlsx) with typed cells, made with
// libxlsxwriter in its constant-memory mode: rows go to the file as they are
// made, so a car of any size needs little memory.
//
// Sheet "Jízdy": a bold, frozen header row; per journey the number, type,
// start and end (date-times shown as 14.5.2003 7:30), origin, destination,
// purpose, kind, km, driving time ([h]:mm), odometer before and after,
// driver, pause (as the journey's information dialog shows it:
// model/pause_text.h) and note; then the totals (km and driving time, km of
// business, private and unclassified journeys, and the business share of
// all km and of the classified km, model/summary.h).  Texts are text cells
// whatever they look like ("007", "602 00", "=1+1" stay as typed), numbers
// are numbers.
//
// Sheet "Tankování": per refuelling its time, litres, price with VAT, place,
// full tank, and on each full tank after the first the average consumption
// since the one before (l/100 km); then the totals and the average
// consumption: the figures of model/logbook.h CConsumptionFigures, counted
// over the whole car also for a period.

// Whether this build can write spreadsheets (the Windows build may lack the
// library).
bool XlsxAvailable();

// Writes the spreadsheet to path, replacing it only when written in full (a
// character device or FIFO is written directly, as the tool's other
// outputs).  False with a message (Czech) on failure.
// part: the journeys, readings' odometer and refuelling of a period
// (exchange/journey_json.h), each journey with its number in the document.
bool WriteCarXlsx(const CCar& car, const std::string& path, std::string& error, const CExportPart* part = nullptr);
