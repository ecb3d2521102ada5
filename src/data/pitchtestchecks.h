#pragma once

#include "data/fieldchecks.h"

#include <QList>
#include <QString>

// The rules both pitch-test validators share. Each validator translates the
// texts in its own context and hands them in.
class PitchTestChecks final {
public:
    struct Inputs {
        QString startPitch;
        QString endPitch;
        QString horizontalResolution;
        QString verticalResolution;
        QString width;
        QString height;
    };

    struct Texts {
        FieldChecks::Texts startPitch;
        FieldChecks::Texts endPitch;
        FieldChecks::Texts horizontalResolution;
        FieldChecks::Texts verticalResolution;
        FieldChecks::Texts width;
        FieldChecks::Texts height;
        QString tooWide; // "%1" takes the pixel limit
        QString tooHigh;
    };

    // Both pitch-test data classes have the same getters.
    template <typename Data> static Inputs inputsOf(const Data& data) {
        return {data.startPitch(),         data.endPitch(), data.horizontalResolution(),
                data.verticalResolution(), data.width(),    data.height()};
    }

    // The six fields in order, then, only when they all passed, the size in pixels.
    static void check(QList<QString>& messages, const Inputs& inputs, const Texts& texts);
};
