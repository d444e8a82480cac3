/*
 * Finds, reads and rewrites the one INI file that holds the program's settings. Reading takes no
 * lock and loads the file afresh each time, so a caller works on its own copy. Writing is a single
 * cycle of lock, load, edit and save, and the caller's function sees the contents loaded under
 * that lock.
 */
#include "settings/settings_file.h"

#include <cerrno>
#include <filesystem>
#include <string>
#include <system_error>

#include "fileio/document_lock.h"
#include "model/sha256.h"
#include "settings/user_folders.h"
#ifdef _WIN32
#include "fileio/win32_util.h"
#endif

std::string SettingsFilePath()
{
#ifdef _WIN32
    return UserFolderPath(UserFolder::Config) + "\\Local AppWizard-Generated Applications\\Jizdopis.ini";
#else
    return UserFolderPath(UserFolder::Config) + "/Local AppWizard-Generated Applications/Jizdopis.ini";
#endif
}

CIniFile ReadSettings()
{
    CIniFile ini;
    if (!ini.Load(SettingsFilePath()))
        ini.Parse(std::string());
    return ini;
}

bool ReadSetting(const std::string& section, const std::string& key, std::string& value)
{
    return ReadSettings().Get(section, key, value);
}

bool ChangeSettings(const std::function<bool(CIniFile&)>& change, std::string* error)
{
    const std::string path = SettingsFilePath();
    // The folder first: the lock file lives beside the settings file.
    std::error_code ec;
#ifdef _WIN32
    const std::filesystem::path fsPath(win32::Widen(path));
#else
    const std::filesystem::path fsPath(path);
#endif
    std::filesystem::create_directories(fsPath.parent_path(), ec);

    // Load, change and replace under the lock, so that a change another
    // process makes meanwhile is read before this one is written.
    CDocumentLock lock;
    if (const int err = lock.Acquire(path)) {
        if (error)
            *error = err == ETIMEDOUT ? "Soubor nastavení " + path + " zapisuje jiný program déle než " +
                                            std::to_string(kDocumentLockWait.count()) + " s."
                                      : LockFailureMessage(err, path);
        return false;
    }
    CIniFile ini;
    // Unlike ReadSettings, a failed load ends the call: saving an edit of nothing would drop the
    // settings already there.
    if (!ini.Load(path)) {
        if (error)
            *error = "cannot read " + path;
        return false;
    }
    // When change returns false the file stays as it was and the call still succeeds, so true does
    // not prove a write.
    if (!change(ini))
        return true;
    return ini.Save(path, error);
}

std::string DocumentSettingsKey(const std::string& documentPath)
{
    // weakly_canonical resolves the part of the path that exists, so a document not yet on the
    // disk gets a key too.
    std::error_code ec;
    std::filesystem::path full = std::filesystem::weakly_canonical(std::filesystem::absolute(documentPath, ec), ec);
    if (ec)
        full = documentPath;
    return DigestHex(Sha256(full.generic_string())).substr(0, 16);
}
