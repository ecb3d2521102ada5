#include "common/gui/simpledialog.h"

#include <QCloseEvent>
#include <QFontMetrics>
#include <QVBoxLayout>

SimpleDialog::SimpleDialog(QWidget* content, QWidget* parent)
    : QDialog(parent)
    , m_content(content) {
    m_content->setParent(this);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_content);
    layout->setContentsMargins(0, 0, 0, 0);

    setAttribute(Qt::WA_DeleteOnClose);
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    setModal(true);

    const int narrowest = QFontMetrics(font()).horizontalAdvance(QString(60, QLatin1Char('X')));
    if (narrowest > minimumWidth())
        setMinimumWidth(narrowest);
    // adjustSize keeps a window within two thirds of the screen; a content that needs more would be
    // cut off once the size is fixed.
    adjustSize();
    setFixedSize(size().expandedTo(minimumSizeHint()));
}

SimpleDialog::~SimpleDialog() = default;

void SimpleDialog::reject() {
    // QDialog::reject would hide (and so delete) the dialog without a close event, and the owner
    // would never hear of the cancel.
    close();
}

void SimpleDialog::closeEvent(QCloseEvent* event) {
    // An owner may close it again before the deferred delete; the cancel is told once.
    if (!m_closed) {
        m_closed = true;
        emit cancelRequested();
    }
    event->accept();
}
