#include "tessaloom/gui/dialogs/lineeditcommitter.h"

#include <QFocusEvent>
#include <QKeyEvent>
#include <QLineEdit>

LineEditCommitter::LineEditCommitter(QLineEdit* field)
    : QObject(field)
    , m_field(field) {
    field->installEventFilter(this);
}

bool LineEditCommitter::eventFilter(QObject* watched, QEvent* event) {
    // A field being destroyed still loses the focus, but is no line edit any more: nothing to commit.
    if (watched != m_field || !qobject_cast<QLineEdit*>(watched))
        return false;
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter)
            commit();
    } else if (event->type() == QEvent::FocusOut) {
        // A context menu takes the focus for a moment; the edit is not over.
        if (static_cast<QFocusEvent*>(event)->reason() != Qt::PopupFocusReason && m_field->isModified())
            commit();
    }
    // The field still handles the event: Return then reaches the dialog's default button.
    return false;
}

void LineEditCommitter::commit() {
    m_field->setModified(false);
    emit committed();
}
