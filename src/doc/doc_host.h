#pragma once
#include <string>

#include "view/doc_view.h"

// What the document asks of the user and of the window around it.  The
// program answers with message boxes and file dialogs; tests script it.
class IDocHost {
public:
    enum class Answer { Yes, No, Cancel };
    enum class Icon { Warning, Error, Information };

    virtual ~IDocHost() = default;
    // "Save changes to %1?" with Yes, No and Cancel.
    virtual Answer AskSaveChanges(const std::string& name) = 0;
    // The file changed on disk since it was opened or last saved: whether to
    // write over it anyway (Yes or No).  Where nobody can be asked, No.
    virtual Answer AskOverwriteChanged(const std::string& /*name*/) { return Answer::No; }
    // The open dialog; false when cancelled.
    virtual bool ChooseOpenPath(std::string& path) = 0;
    // The save-as dialog, starting with the suggested name; false when cancelled.
    virtual bool ChooseSavePath(std::string& path) = 0;
    virtual void ShowMessage(const std::string& text, Icon icon) = 0;
    // The document's title or path changed.
    virtual void TitleChanged() = 0;
    // A file was opened or saved under a new name: it heads the recent files.
    virtual void AddToRecentFiles(const std::string& path) = 0;
    // A line for the status bar (UTF-8), kept until the next prompt.
    virtual void ShowStatus(const std::string& text) { (void)text; }
    // The document cannot be read, but a save that was cut short left a copy
    // of what it held before (text says so and where): whether to take the
    // copy in its place (Yes or No).  Where nobody can be asked, No.
    virtual Answer AskRestoreCopy(const std::string& /*text*/) { return Answer::No; }
    // The save waits for another program (the command-line tool) to let go
    // of the file: shown from the moment the wait begins until it ends, with
    // a way to give it up.  text says what is waited for.
    virtual void LockWaitStarted(const std::string& /*text*/) {}
    // Asked over and over while waiting (the window stays alive meanwhile):
    // true when the user gave up the wait.
    virtual bool LockWaitCancelled() { return false; }
    virtual void LockWaitEnded() {}
};
