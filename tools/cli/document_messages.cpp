#include "document_messages.h"

#include <cstdio>

#include "cli_common.h"
#include "model/document_file.h"

void LoadError(const std::string& path, const std::string& message, const std::string& savedCopy)
{
    Error(message);
    if (!savedCopy.empty())
        Error(SavedCopyMessage(path, savedCopy) +
              " Program Jizdopis ji při otevření dokumentu nabídne k obnovení; dokument z ní lze obnovit "
              "i tak, že ji zkopírujete na jeho místo.");
}

void WritingInPlace(const std::string& path, const std::string& copy)
{
    Error(WritingInPlaceMessage(path, copy));
    std::fflush(stderr);
}
