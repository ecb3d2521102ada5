#pragma once

#include <QObject>

class QLineEdit;

// Tells when a line edit's text should reach the model: on Return or Enter,
// and when the field loses focus after an edit. Unlike QLineEdit's own
// editingFinished it does not wait for the validator's approval, so that a
// number out of range (in centimetres, 3000 in a field that tops at 2537.46) is
// stored and reported by the data's validator instead of being shown while the
// old value is used. GUI thread only.
class LineEditCommitter final : public QObject {
    Q_OBJECT
public:
    // Watches the field and lives as its child.
    explicit LineEditCommitter(QLineEdit* field);

signals:
    void committed();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void commit();

    QLineEdit* m_field;
};
