// Stand-in until the real operation is part of the build; weak, so that the
// real one wins wherever both are linked.
#include "dialogs/journey_dialogs.h"
#include "model/car.h"

__attribute__((weak)) bool CCar::EditJourney(IDialogRunner&) { return false; }
