#pragma once

class QWidget;

// Before the operator logs off: a counter whose shift is open asks whether to close it now (the shift
// dialog opens for the count) or to hand the drawer on to the next operator, who carries on the shift.
void AskAboutOpenShift(QWidget* owner);
