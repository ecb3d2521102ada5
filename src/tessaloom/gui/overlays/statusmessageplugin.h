#pragma once

#include "tessaloom/gui/views/imagewidgetplugin.h"

#include <QString>

// One status text, bold white with a black outline, centred on the visible part of
// the preview; nothing while the text is empty. Follows no model. GUI thread only.
class StatusMessagePlugin final : public ImageWidgetPlugin {
    Q_OBJECT
public:
    explicit StatusMessagePlugin(QObject* parent = nullptr);
    ~StatusMessagePlugin() override;

    void setMessage(const QString& message);
    QString message() const { return m_message; }

    void paint(QPaintEvent* event) override;
    bool isValid() const override;
    ErrorReport getErrors() const override;

private:
    QString m_message;
};
