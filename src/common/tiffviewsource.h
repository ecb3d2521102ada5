/*
 * Declines every path it is given: open() returns false with "TIFF" as the reason, and decode()
 * returns false without calling its row handler.
 */
#pragma once

#include "common/viewsource.h"

#include <QString>

class TiffViewSource final : public ViewSource {
public:
    explicit TiffViewSource(const QString& path)
        : m_path(path) {}
    bool open(QString& reason) override {
        reason = "TIFF";
        return false;
    }
    const Info& info() const override { return m_info; }
    bool decode(const RowHandler&, QString&) override { return false; }

private:
    QString m_path;
    Info m_info;
};
