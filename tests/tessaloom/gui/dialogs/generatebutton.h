#pragma once

#include <QString>

class QAbstractButton;

// Presses a dialog's Generate button and answers the error box it may show.
namespace GenerateButton {

// Expects one critical box titled "Error" with the single button OK; returns its text.
QString pressExpectingError(QAbstractButton* button);
// Expects no box at all (one that comes is closed and fails the test).
void pressExpectingNoError(QAbstractButton* button);

} // namespace GenerateButton
