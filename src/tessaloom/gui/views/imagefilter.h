#pragma once

#include "common/errorreport.h"

#include <QImage>
#include <QObject>

// A transformation a preview applies to its image before showing it. An
// invalid filter is shown by its errors in place of the picture. GUI thread only.
class ImageFilter : public QObject {
    Q_OBJECT
public:
    explicit ImageFilter(QObject* parent = nullptr);
    ~ImageFilter() override;

    // A null result means there is nothing to show.
    virtual QImage transform(const QImage& image) = 0;
    virtual bool isValid() const = 0;
    virtual ErrorReport getErrors() const = 0;

signals:
    // The result of transform or isValid may have changed.
    void filterUpdated();
};
