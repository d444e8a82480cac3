#include "app/jizdopis_doc.h"

// The download from the logbook unit.  The downloader and its serial link
// are not part of this build yet: the views are only updated.
void CJizdopisDoc::OnDownload()
{
    UpdateAllViews();
}
