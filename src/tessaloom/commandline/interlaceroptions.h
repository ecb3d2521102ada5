#pragma once

#include <QCommandLineOption>
#include <QCommandLineParser>
#include <QStringList>

#include <expected>
#include <optional>

class InterlacerWorkerPayload;

// The options of the command-line interlacer and their checks. The checks run
// in a fixed order; the first that fails gives the message.
class InterlacerOptions final {
public:
    InterlacerOptions();

    // The payload, or the message of the first check that failed. Probes the
    // output folder (see outputFile) but runs no job.
    std::expected<InterlacerWorkerPayload, QString> check(const QStringList& arguments);
    // As check, but a failure ends the process through InterlaceCommand::showError.
    InterlacerWorkerPayload parse(const QStringList& arguments);

private:
    // Leaves the checks with the message; check() returns it.
    [[noreturn]] void fail(const QString& message);
    InterlacerWorkerPayload checked(const QStringList& arguments);
    QStringList inputFiles();
    QString outputFile(const QStringList& views);
    double transitionWeight();
    double requiredNumber(const QCommandLineOption& option, const QString& name, double low, double high);
    double optionalNumber(const QCommandLineOption& option, const QString& name);
    int optionalInteger(const QCommandLineOption& option, const QString& name, int fallback,
                        std::optional<std::pair<int, int>> range);
    QString choice(const QCommandLineOption& option, const QString& mandatory, const QString& invalid,
                   const QString& first, const QString& second);
    void checkExtraRanges(double width, double height, double marginWidth, double marginHeight, bool outside,
                          int sideImages);

    QCommandLineParser m_parser;
    QCommandLineOption m_cmd;
    QCommandLineOption m_inputDir;
    QCommandLineOption m_outputFile;
    QCommandLineOption m_force;
    QCommandLineOption m_opticalPitch;
    QCommandLineOption m_mechanicalPitch;
    QCommandLineOption m_horizontalResolution;
    QCommandLineOption m_verticalResolution;
    QCommandLineOption m_transitionSpeed;
    QCommandLineOption m_rows;
    QCommandLineOption m_cols;
    QCommandLineOption m_imageWidth;
    QCommandLineOption m_imageHeight;
    QCommandLineOption m_lensOrientation;
    QCommandLineOption m_marginsPosition;
    QCommandLineOption m_marginWidth;
    QCommandLineOption m_marginHeight;
    QCommandLineOption m_autoBlend;
    QCommandLineOption m_sideImagesToBlend;
    QCommandLineOption m_stretchImage;
};
