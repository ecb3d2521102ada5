#pragma once

#include "common/gui/simpledialog.h"

#include <QLineEdit>
#include <QPointer>
#include <QSignalSpy>
#include <QString>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

// Driving a dialog form the way a user does.
namespace DialogForm {

template <typename Child = QLineEdit> Child* child(const QWidget& form, const char* name) {
    auto* found = form.findChild<Child*>(QString::fromLatin1(name));
    EXPECT_NE(found, nullptr) << name;
    return found;
}

// Replaces the field's text by typing, then presses Return (an empty text just clears it).
inline void type(QLineEdit* field, const QString& text) {
    field->selectAll();
    QTest::keyClick(field, Qt::Key_Backspace);
    QTest::keyClicks(field, text);
    QTest::keyClick(field, Qt::Key_Return);
}

// The form in the dialog frame the actions use, and whether "Generate" accepted it.
class Framed {
public:
    explicit Framed(QWidget* form)
        : m_dialog(new SimpleDialog(form))
        , m_accepted(m_dialog.data(), &QDialog::accepted) {}
    ~Framed() { delete m_dialog.data(); }
    Framed(const Framed&) = delete;
    Framed& operator=(const Framed&) = delete;

    SimpleDialog* dialog() const { return m_dialog; }
    bool accepted() const { return m_accepted.count() == 1; }

private:
    QPointer<SimpleDialog> m_dialog;
    QSignalSpy m_accepted;
};

} // namespace DialogForm
