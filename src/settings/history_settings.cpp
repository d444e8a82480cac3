/*
 * Remembers in the [History] section, for each document, the hex digest of its history head. Both
 * functions derive the key from the path in the same way, so a head stored for a document is found
 * when that document is asked for again. A write first compares without the lock and then changes
 * the entry inside ChangeSettings.
 */
#include "settings/history_settings.h"

#include "settings/settings_file.h"

namespace {

const char kSection[] = "History";

std::string KeyOf(const std::string& path) { return DocumentSettingsKey(path); }

} // namespace

std::optional<CDigest> RememberedHead(const std::string& documentPath)
{
    std::string value;
    CDigest d;
    // A missing entry and one that is not a valid digest look the same to the caller: no head.
    if (!ReadSetting(kSection, KeyOf(documentPath), value) || !DigestFromHex(value, d))
        return std::nullopt;
    return d;
}

bool RememberHead(const std::string& documentPath, const std::optional<CDigest>& head, std::string* error)
{
    const std::string key = KeyOf(documentPath);
    std::string now;
    const bool set = ReadSetting(kSection, key, now);
    if (head ? set && now == DigestHex(*head) : !set)
        return true; // as it is already: the lock is not needed
    return ChangeSettings(
        [&](CIniFile& ini) {
            // Looked up again under the lock, since another process may have changed the entry
            // after the first look.
            std::string was;
            const bool had = ini.Get(kSection, key, was);
            if (head) {
                const std::string hex = DigestHex(*head);
                if (had && was == hex)
                    return false; // nothing to write
                ini.Set(kSection, key, hex);
            } else {
                if (!had)
                    return false;
                ini.Remove(kSection, key);
            }
            return true;
        },
        error);
}

std::string LostHistoryMessage(const std::string& documentPath)
{
    return "Soubor " + documentPath +
           " měl historii změn, ale teď žádnou nemá: nejspíš ho uložil program, který historii nezná, "
           "nebo byla odstraněna. Jízdy se přečetly; první další změna začne novou historii, "
           "jejíž první záznam uvede, že navazuje na soubor bez historie.";
}
