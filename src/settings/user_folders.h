#pragma once
#include <string>

// Where the program keeps the user's files, the same for the desktop
// program and the command-line tool.

enum class UserFolder {
    Config, // the settings file: $XDG_CONFIG_HOME, else $HOME/.config
    Data,   // the captures: $XDG_DATA_HOME, else $HOME/.local/share
};

// The folder (without a separator at the end).  An XDG variable counts only
// when it is an absolute path; without HOME the current folder stands in.
// On Windows both are %APPDATA% (%USERPROFILE%\AppData\Roaming when it is
// not set), where programs keep per-user files that roam with the user.
std::string UserFolderPath(UserFolder which);
