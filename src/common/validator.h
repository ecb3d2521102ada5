#pragma once

#include "common/errorreport.h"

#include <QList>
#include <QString>

// Base of the input validators; mixed in after QObject. validate() rebuilds the
// message list from the model, the other two only read the last result.
class Validator {
public:
    virtual ~Validator();

    virtual bool isValid() const;
    virtual ErrorReport getErrors() const;
    virtual void validate() = 0;

protected:
    Validator() = default;
    Validator(const Validator&) = default;
    Validator& operator=(const Validator&) = default;

    QList<QString> m_messages;
    QString m_title;
};
