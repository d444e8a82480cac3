#pragma once
#include <string>
#include <vector>

// Each command takes its arguments after the command word and returns the
// process exit status.  Messages go to standard error, results to standard
// output (or the file named by -o).
using Args = std::vector<std::string>;

int CmdShow(const Args& args);
int CmdExport(const Args& args);
int CmdImport(const Args& args);
int CmdReport(const Args& args);
int CmdDownload(const Args& args);
int CmdReplay(const Args& args);
int CmdPort(const Args& args);
int CmdClassify(const Args& args);
int CmdOdometer(const Args& args);
int CmdRefuel(const Args& args);
int CmdHistory(const Args& args);
int CmdVerify(const Args& args);
int CmdClose(const Args& args);
int CmdReopen(const Args& args);
int CmdRestoreCopy(const Args& args);
int CmdDiscardCopy(const Args& args);
