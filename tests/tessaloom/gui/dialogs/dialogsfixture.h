#pragma once

#include "data/projectdata.h"

#include <QTemporaryDir>
#include <QString>
#include <QVariant>

#include <memory>

// Makes the shared settings object over a fresh INI file in a temporary
// folder for the guard's lifetime, never the user's own file.
class TemporarySettings final {
public:
    // With defaults, every option starts with the value the start-up writes.
    explicit TemporarySettings(bool withDefaults = true);
    ~TemporarySettings();
    TemporarySettings(const TemporarySettings&) = delete;
    TemporarySettings& operator=(const TemporarySettings&) = delete;

    void set(const QString& key, const QVariant& value);
    QString fileName() const;

private:
    QTemporaryDir m_dir;
};

// A project with a simulation angle of view in degrees, a viewing distance in
// inches, the given number of views and side images to blend.
std::shared_ptr<ProjectData> videoProject(const QString& angleOfView, const QString& distance, int views,
                                          int sideImages = 0);

constexpr double RadiansPerDegree = 0.017453292519943295;
inline double degrees(double radians) { return radians / RadiansPerDegree; }
