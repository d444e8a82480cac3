#pragma once

class CCar;
class IDialogRunner;

// A view of the document.
class IDocView {
public:
    virtual ~IDocView() = default;
    // A new or opened document is shown for the first time.
    virtual void OnInitialUpdate() = 0;
    // The document changed.
    virtual void OnUpdate() = 0;
};

// The document as its views see it: the car they show (none before a
// document is made or opened), the views to tell of changes, and the
// dialogs a click on a journey opens.
class IViewedDocument {
public:
    virtual ~IViewedDocument() = default;
    virtual CCar* ViewedCar() = 0;
    virtual void AddView(IDocView* view) = 0;
    virtual void RemoveView(IDocView* view) = 0;
    virtual void UpdateAllViews() = 0;
    virtual IDialogRunner& DialogRunner() = 0;
};
