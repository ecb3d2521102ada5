#include "common/gui/themeutils.h"

#include <QApplication>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QIcon>
#include <QImage>
#include <QLineEdit>
#include <QSettings>
#include <QtGlobal>

#include <gtest/gtest.h>

#include <algorithm>

// The icon themes and style sheets of the program's resource bundle, as the looks use them.
namespace {

QStringList iconNames(const QString& theme) {
    QStringList names;
    QDirIterator it(QStringLiteral(":/icons/%1/actions/24").arg(theme), {QStringLiteral("*.svg")});
    while (it.hasNext())
        names << QFileInfo(it.next()).completeBaseName();
    std::sort(names.begin(), names.end());
    return names;
}

// Mean luminance (0..255) of the drawn pixels, weighted by their alpha.
double inkLuminance(const QImage& image) {
    double sum = 0, weight = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QRgb pixel = image.pixel(x, y);
            const double alpha = qAlpha(pixel) / 255.0;
            sum += alpha * (0.2126 * qRed(pixel) + 0.7152 * qGreen(pixel) + 0.0722 * qBlue(pixel));
            weight += alpha;
        }
    }
    return weight > 0 ? sum / weight : -1;
}

QImage render(const QString& name) {
    return QIcon::fromTheme(name).pixmap(QSize(24, 24), 1.0).toImage().convertToFormat(QImage::Format_ARGB32);
}

class ThemeBundle : public ::testing::Test {
protected:
    void TearDown() override { ThemeUtils::setTheme(Light); }
};

TEST_F(ThemeBundle, BothThemesDrawTheSame92IconsInTheirOwnInk) {
    const QStringList names = iconNames(QStringLiteral("light-style"));
    ASSERT_EQ(names.size(), 92);
    ASSERT_EQ(iconNames(QStringLiteral("dark-style")), names);

    QList<double> light, dark;
    for (const auto& [theme, luminance] : {std::pair{Light, &light}, std::pair{Dark, &dark}}) {
        ThemeUtils::setTheme(theme);
        for (const QString& name : names) {
            const QImage image = render(name);
            ASSERT_EQ(image.size(), QSize(24, 24)) << name.toStdString();
            luminance->append(inkLuminance(image));
            EXPECT_GE(luminance->last(), 0) << name.toStdString() << " draws nothing";
        }
    }
    // Icons mostly drawn in a signal colour (messages, glasses) may be alike in both looks;
    // the others must be darker in the light look.
    int darkerInLight = 0;
    for (qsizetype i = 0; i < names.size(); ++i)
        darkerInLight += light[i] + 20 < dark[i];
    EXPECT_GE(darkerInLight, 75);
}

TEST_F(ThemeBundle, ThemeIndexesNameTheirThemes) {
    for (const char* theme : {"dark-style", "light-style"}) {
        QSettings index(QStringLiteral(":/icons/%1/index.theme").arg(theme), QSettings::IniFormat);
        EXPECT_EQ(index.value(QStringLiteral("Icon Theme/Name")).toString(), theme);
        EXPECT_EQ(index.value(QStringLiteral("Icon Theme/Directories")).toString(), "actions/24");
        EXPECT_EQ(index.value(QStringLiteral("actions/24/Type")).toString(), "Scalable");
    }
}

QStringList warnings;

void collectWarnings(QtMsgType type, const QMessageLogContext&, const QString& message) {
    if (type != QtDebugMsg && type != QtInfoMsg)
        warnings << message;
}

// The sheets are read as Latin-1 and must parse: Qt only warns about a broken one.
TEST_F(ThemeBundle, StyleSheetsAreAsciiAndParse) {
    for (const auto& [theme, path] : {std::pair{Dark, ":/icons/dark-style/style.qss"},
                                      std::pair{Light, ":/icons/light-style/style.qss"}}) {
        QFile file(QString::fromLatin1(path));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << path;
        const QByteArray bytes = file.readAll();
        EXPECT_TRUE(std::all_of(bytes.begin(), bytes.end(), [](char c) { return c > 0 && c < 0x7f; }))
            << path;

        warnings.clear();
        const QtMessageHandler previous = qInstallMessageHandler(collectWarnings);
        ThemeUtils::setTheme(theme);
        QLineEdit field;
        field.setReadOnly(true);
        field.ensurePolished();
        qInstallMessageHandler(previous);
        EXPECT_TRUE(warnings.isEmpty()) << path << ": " << warnings.join('\n').toStdString();
    }
}

} // namespace
