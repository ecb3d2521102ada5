#pragma once

#include "tessaloom/gui/views/imagefilter.h"

// A filter a test steers: it halves the image's width, or reports errors.
class FakeFilter final : public ImageFilter {
    Q_OBJECT
public:
    QImage transform(const QImage& image) override {
        ++calls;
        if (!valid)
            return {};
        return image.copy(0, 0, image.width() / 2, image.height());
    }
    bool isValid() const override { return valid; }
    ErrorReport getErrors() const override { return {messages, title}; }
    void announce() { emit filterUpdated(); }

    bool valid = true;
    int calls = 0;
    QList<QString> messages{"First line", "Second line"};
    QString title = "Filter requirements";
};
