#pragma once

#include "viewdecoder/viewsource.h"

#include <QCoreApplication>
#include <QString>

#include <memory>

// A JPEG view decoded by libjpeg scanline by scanline. Warnings that mean lost
// image data (a premature end, a corrupt entropy stream) fail the read as
// errors do; extraneous bytes between markers and other harmless oddities
// pass. A progressive file with more scans than MaximumScans is refused.
class JpegViewSource final : public ViewSource {
    Q_DECLARE_TR_FUNCTIONS(JpegViewSource)
public:
    // Scans of a progressive file: photographs and renders take about ten.
    static constexpr int MaximumScans = 256;

    explicit JpegViewSource(const QString& path);
    ~JpegViewSource() override;

    bool open(QString& reason) override;
    const Info& info() const override { return m_info; }
    void reduceTo(QSize atLeast) override;
    ColourConversion::Input cmykInput() const override { return ColourConversion::Input::Cmyk8Inverted; }
    void setCmykConversion(std::shared_ptr<const ColourConversion> conversion) override {
        m_cmykConversion = std::move(conversion);
    }
    bool decode(const RowHandler& row, QString& reason) override;

    struct State;

private:
    QString failure() const;
    // The orientation and colour space of the first EXIF APP1 segment.
    void readExif();
    void readProfile();
    void updateInfo();

    QString m_path;
    Info m_info;
    std::unique_ptr<State> m_state;
    std::shared_ptr<const ColourConversion> m_cmykConversion;
};
