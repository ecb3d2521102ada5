#pragma once

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <expected>

class ISVCEncoder;

// H.264 encoder (constrained baseline, CAVLC) on OpenH264. Each frame comes back
// as one Annex-B access unit; nothing is held back, so there is nothing to drain.
// The sequence and picture parameter sets are handed out once for a global header
// and left out of the key frames. Used from one thread.
class H264Encoder final {
public:
    struct Settings {
        int width = 0;
        int height = 0;
        int fps = 0;
        int bitRate = 0;
        int gopSize = 0;
        // The colour description of the VUI, in the code points H.264 shares with
        // FFmpeg's AVCOL_ values; 2 is unspecified.
        int colourPrimaries = 2;
        int transferCharacteristics = 2;
        int matrixCoefficients = 2;
        bool fullRange = false;
    };
    struct AccessUnit {
        QByteArray data; // empty when the encoder skipped the frame
        bool keyFrame = false;
    };

    H264Encoder();
    ~H264Encoder();
    H264Encoder(const H264Encoder&) = delete;
    H264Encoder& operator=(const H264Encoder&) = delete;

    // False when OpenH264 could not create its encoder.
    bool isCreated() const { return m_encoder != nullptr; }
    // OpenH264's own version, as "2.6.0".
    static QString version();
    // Text for an OpenH264 return code.
    static QByteArray errorText(int code);

    // 0 on success, else OpenH264's code.
    int open(const Settings& settings);
    std::expected<QByteArray, int> parameterSets();
    // Encodes one I420 picture given by its three planes; pts counts frames.
    std::expected<AccessUnit, int> encode(const std::uint8_t* const planes[3], const int strides[3],
                                          std::int64_t pts);

private:
    ISVCEncoder* m_encoder = nullptr;
    Settings m_settings;
    bool m_open = false;
};
