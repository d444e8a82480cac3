#pragma once
#include <functional>
#include <string>

#include "settings/ini_file.h"

// The program's one settings file, shared by the desktop program and the
// command-line tool (the port mapping, the download's settings, the history
// heads, the recent files and the print preview):
//   $XDG_CONFIG_HOME/Local AppWizard-Generated Applications/Jizdopis.ini
// ($HOME/.config when XDG_CONFIG_HOME is not set; %APPDATA% on Windows).
// Every section is read and written here, in the INI format of Qt's
// settings class, so that files the program wrote before read as they are.

// The settings file's path.
std::string SettingsFilePath();

// The settings as they are on the disk now (empty when there is no file or
// it cannot be read).  A change replaces the whole file at once, so a reader
// never sees half of one.
CIniFile ReadSettings();

// One value of the settings file; false when it is not set.
bool ReadSetting(const std::string& section, const std::string& key, std::string& value);

// Changes the settings file: takes its lock (the one lock every writer of
// the file takes, waiting while another process holds it), reads the file
// as it is then, lets change edit it, and replaces the file at once when
// change returns true; then releases the lock.  So no process's change is
// lost to another's, however many write at once.  false and a message when
// the lock, the reading or the writing failed.
bool ChangeSettings(const std::function<bool(CIniFile&)>& change, std::string* error = nullptr);

// The key under which a section keeps something of one document: the first
// 16 hexadecimal digits of the SHA-256 of its full path with links resolved
// (a save replaces the file, so only its name outlives one).
std::string DocumentSettingsKey(const std::string& documentPath);
