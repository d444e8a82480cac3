#pragma once

class CJizdopisDoc;
class CJizdopisView;
class CMainFrame;

// The logbook commands of the "Auto" menu: "Kniha jízd..." (the table of a
// period's journeys with origin, purpose, kind and note, and its printout),
// "Stav tachometru..." and "Tankování...".  frame is the windows' parent.
void InstallLogbookCommands(CMainFrame& frame, CJizdopisView* view, CJizdopisDoc& doc);
