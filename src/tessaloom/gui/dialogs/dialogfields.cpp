#include "tessaloom/gui/dialogs/dialogfields.h"

#include "tessaloom/gui/dialogs/doublevalidator.h"
#include "tessaloom/gui/dialogs/lineeditcommitter.h"
#include "tessaloom/gui/dialogs/unitawarelineedit.h"

#include "common/localeutils.h"

#include <QLabel>
#include <QLineEdit>

#include <optional>

namespace DialogFields {

namespace {
constexpr int maximumLength = 10;
}

void setUpNumber(QLineEdit* field, QObject* owner, double bottom, double top, int decimals,
                 const QString& placeholderMinimum, const QString& placeholderMaximum) {
    field->setValidator(new DoubleValidator(bottom, top, decimals, owner));
    field->setPlaceholderText(QStringLiteral("%1 - %2").arg(placeholderMinimum, placeholderMaximum));
    field->setMaxLength(maximumLength);
}

void commitNumber(QLineEdit* field, QObject* context, Store store, std::function<void()> refresh) {
    QObject::connect(new LineEditCommitter(field), &LineEditCommitter::committed, context,
                     [field, store = std::move(store), refresh = std::move(refresh)] {
                         const std::optional<QString> number =
                             LocaleUtils::toCheckedStandardNumber(field->text());
                         if (number)
                             store(*number);
                         else
                             refresh();
                     });
}

void commitLength(UnitAwareLineEdit* field, QObject* context, Store store) {
    field->setMaxLength(maximumLength);
    QObject::connect(new LineEditCommitter(field), &LineEditCommitter::committed, context,
                     [field, store = std::move(store)] { store(field->value()); });
}

void showNumber(QLineEdit* field, const QString& stored) {
    field->setText(LocaleUtils::toLocaleNumber(stored));
}

void followUnit(UnitAwareLineEdit* field, QLabel* label) {
    label->setText(field->currentUnitLabel());
    QObject::connect(field, &UnitAwareLineEdit::unitLabelChanged, label, &QLabel::setText);
}

} // namespace DialogFields
