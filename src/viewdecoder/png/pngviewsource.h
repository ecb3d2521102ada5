#pragma once

#include "viewdecoder/viewsource.h"

#include <QCoreApplication>
#include <QString>

#include <memory>

// A PNG view decoded by libpng row by row; an interlaced file is held whole
// while its passes come in. A critical chunk's CRC, truncated or short image
// data fail the read; an ancillary chunk's CRC drops only that chunk, and
// whatever follows complete image data (IEND included) is not needed.
class PngViewSource final : public ViewSource {
    Q_DECLARE_TR_FUNCTIONS(PngViewSource)
public:
    explicit PngViewSource(const QString& path);
    ~PngViewSource() override;

    bool open(QString& reason) override;
    const Info& info() const override { return m_info; }
    bool decode(const RowHandler& row, QString& reason) override;

    struct State;

private:
    void readProfile();

    QString m_path;
    Info m_info;
    std::unique_ptr<State> m_state;
};
