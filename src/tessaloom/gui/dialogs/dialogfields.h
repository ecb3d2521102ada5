#pragma once

#include <QString>

#include <functional>

class QLabel;
class QLineEdit;
class QObject;
class UnitAwareLineEdit;

// How the dialog forms tie their number fields to a project part. Typed
// numbers are stored as C-locale text and shown with the default locale's
// decimal point; a field commits on Return and when it loses focus after an
// edit, whatever its validator says, so that what is shown is what is stored.
namespace DialogFields {

using Store = std::function<void(const QString& text)>;

// A DoubleValidator owned by owner with that range, the placeholder "min - max" and at most 10 characters.
void setUpNumber(QLineEdit* field, QObject* owner, double bottom, double top, int decimals,
                 const QString& placeholderMinimum, const QString& placeholderMaximum);

// Each commit hands the text in C form to store. Text holding the locale's
// group separator is not stored ("1.000" is one thousand or one depending on
// who reads it): refresh then puts the stored value back into the field.
void commitNumber(QLineEdit* field, QObject* context, Store store, std::function<void()> refresh);
// Each commit hands the field's value in inches to store.
void commitLength(UnitAwareLineEdit* field, QObject* context, Store store);

// Shows a stored C-locale number with the default locale's decimal point.
void showNumber(QLineEdit* field, const QString& stored);
// The label shows the field's unit and follows the length-unit setting.
void followUnit(UnitAwareLineEdit* field, QLabel* label);

} // namespace DialogFields
