#pragma once

#include <QList>
#include <QString>

// Messages of failed checks with a heading. An empty message list means success.
struct ErrorReport {
    QList<QString> messages;
    QString title;

    bool isEmpty() const { return messages.isEmpty(); }
    bool operator==(const ErrorReport&) const = default;
};
