// The section types of the block after the last journey that this program
// reads and writes (model/document_block.h), in the order they are written.
// A new kind of data adds its type here: a tag that no other type uses, a
// Czech name for messages, and its present/write/read functions.
#include "model/document_block.h"
#include "model/history.h"

std::vector<CSectionType> BuiltInSectionTypes()
{
    std::vector<CSectionType> types;
    types.push_back(HistorySectionType());
    return types;
}
