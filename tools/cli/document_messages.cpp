/*
 * Words what the tool says when a save has left, or is about to leave, a copy of the document's
 * earlier content beside it, and hands it to Error. NoteSavedCopy and a refused change share the
 * text of SavedCopyRefusal, so both name the same two commands.
 */
#include "document_messages.h"

#include <cstdio>

#include "cli_common.h"
#include "model/document_file.h"

void LoadError(const std::string& path, const std::string& message, const std::string& savedCopy)
{
    Error(message);
    if (!savedCopy.empty())
        Error(SavedCopyMessage(path, savedCopy) +
              " Program Jizdopis ji při otevření dokumentu nabídne k obnovení; v nástroji ji obnoví "
              "jizdopis-cli restore-copy " + path + " a zahodí jizdopis-cli discard-copy " + path + ".");
}

std::string SavedCopyRefusal(const std::string& path, const std::string& savedCopy)
{
    return SavedCopyMessage(path, savedCopy) +
           " Dokud tam je, žádná změna se neuloží: obnovte dokument z kopie příkazem jizdopis-cli restore-copy " +
           path + ", nebo kopii zahoďte příkazem jizdopis-cli discard-copy " + path +
           " (dokument pak zůstane, jak je teď).";
}

void NoteSavedCopy(const std::string& path, const std::string& savedCopy)
{
    if (!savedCopy.empty())
        Error(SavedCopyRefusal(path, savedCopy));
}

void WritingInPlace(const std::string& path, const std::string& copy)
{
    Error(WritingInPlaceMessage(path, copy));
    // Flushed here so that the place of the copy is out before the save begins to write, even if
    // the process dies halfway.
    std::fflush(stderr);
}
