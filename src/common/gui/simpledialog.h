#pragma once

#include <QDialog>

class QCloseEvent;

// Modal frame of fixed size around one content widget, which it owns. It deletes itself with the
// content when it closes; every close (title bar, Escape or the owner's close()) emits
// cancelRequested() once. Owners keep it in a QPointer. GUI thread only.
class SimpleDialog final : public QDialog {
    Q_OBJECT
public:
    SimpleDialog(QWidget* content, QWidget* parent = nullptr);
    ~SimpleDialog() override;

    // Escape and reject() close the dialog like the title bar's close button.
    void reject() override;

signals:
    void cancelRequested();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    QWidget* m_content;
    bool m_closed = false;
};
