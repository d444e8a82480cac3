#include "app/doc_file.h"

#include "model/car.h"

namespace {
// Until the document file format is part of the build, files can be neither
// read nor written.
class CNoDocumentFile : public IDocumentFile {
public:
    FileResult Load(const std::string&, std::unique_ptr<CCar>&) override
    {
        return {FileResult::CannotOpen, "Failed to open document."};
    }
    FileResult Save(const std::string&, CCar&) override
    {
        return {FileResult::WriteFailed, "Failed to save document."};
    }
};
} // namespace

std::unique_ptr<IDocumentFile> CreateDocumentFile()
{
    return std::make_unique<CNoDocumentFile>();
}
