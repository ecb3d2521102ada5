/*
 * Checks the text of log lines, the file they go to, and the two cases that end the program. Most
 * tests point a Logger at a file in a temporary folder, write to it and read the file back while
 * the logger is still open; one goes through LogManager and Qt's message handler instead.
 */
#include "common/logger.h"
#include "common/logmanager.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtConcurrent>

#include <gtest/gtest.h>

namespace {
// Read without text mode, so line endings arrive as stored. A file that cannot be opened gives an
// empty array.
QByteArray readAll(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

const QRegularExpression TimePrefix(QStringLiteral("^\\d\\d:\\d\\d:\\d\\d "));
} // namespace

TEST(LoggerTest, LineFormatPerMessageType) {
    const QTime time(14, 5, 9);
    const QMessageLogContext empty;
    const QMessageLogContext located("view.cpp", 42, "void View::paint()", "default");
    const struct {
        QtMsgType type;
        const QMessageLogContext* context;
        const char* message;
        const char* expected;
    } cases[] = {
        {QtDebugMsg, &empty, "x", "14:05:09 Debug: x (:0, )"},
        {QtInfoMsg, &empty, "ready", "14:05:09 Info: ready (:0, )"},
        {QtWarningMsg, &empty, "careful", "14:05:09 Warning: careful (:0, )"},
        {QtCriticalMsg, &empty, "broken", "14:05:09 Critical: broken (:0, )"},
        {QtFatalMsg, &empty, "gone", "14:05:09 Fatal: gone (:0, )"},
        {QtDebugMsg, &located, "%1 stays", "14:05:09 Debug: %1 stays (view.cpp:42, void View::paint())"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Logger::formatLine(c.type, time, *c.context, c.message), c.expected);
}

TEST(LoggerTest, StartsFreshFileWithLineFeedEndings) {
    QTemporaryDir dir;
    const QString path = dir.filePath("log.txt");
    {
        // The block closes the old file before the logger opens the same path.
        QFile old(path);
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write("previous run\n");
    }
    Logger logger;
    logger.setLogFile(path);
    logger.writeLog(QtInfoMsg, QMessageLogContext(), "first");
    logger.writeLog(QtWarningMsg, QMessageLogContext(), "second");
    // Each line is flushed as it is written.
    const QList<QByteArray> lines = readAll(path).split('\n');
    // Two lines, each ended by a line feed, split into three parts, the last one empty.
    ASSERT_EQ(lines.size(), 3);
    EXPECT_TRUE(lines[2].isEmpty());
    EXPECT_TRUE(QString::fromUtf8(lines[0]).contains(TimePrefix));
    EXPECT_TRUE(lines[0].endsWith(" Info: first (:0, )"));
    EXPECT_TRUE(lines[1].endsWith(" Warning: second (:0, )"));
    EXPECT_FALSE(readAll(path).contains('\r'));
    EXPECT_FALSE(readAll(path).contains("previous run"));
}

TEST(LoggerTest, LinesOfConcurrentThreadsStayWhole) {
    QTemporaryDir dir;
    const QString path = dir.filePath("log.txt");
    Logger logger;
    logger.setLogFile(path);
    constexpr int Threads = 4;
    constexpr int Lines = 200;
    QList<QFuture<void>> writers;
    for (int t = 0; t < Threads; ++t) {
        // The counter is captured by value because the loop goes on changing it. The logger is
        // shared by reference and outlives the threads, as they are waited for below.
        writers.append(QtConcurrent::run([&logger, t] {
            for (int i = 0; i < Lines; ++i)
                logger.writeLog(QtDebugMsg, QMessageLogContext(),
                                QString("thread %1 line %2 end").arg(t).arg(i));
        }));
    }
    for (QFuture<void>& writer : writers)
        writer.waitForFinished();
    const QStringList lines = QString::fromUtf8(readAll(path)).split('\n', Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), Threads * Lines);
    // Anchored at both ends, so two messages run together or a torn one cannot match. The single
    // digit for the thread is enough for four threads.
    static const QRegularExpression whole(
        QStringLiteral("^\\d\\d:\\d\\d:\\d\\d Debug: thread \\d line \\d+ end \\(:0, \\)$"));
    for (const QString& line : lines)
        EXPECT_TRUE(whole.match(line).hasMatch()) << line.toStdString();
}

TEST(LoggerTest, ManagerRoutesQtMessagesToTheFile) {
    QTemporaryDir dir;
    const QString path = dir.filePath("log.txt");
    // Installing null returns the handler in use, which is put back before the checks, so that
    // later messages no longer go to this test's file.
    const QtMessageHandler previous = qInstallMessageHandler(nullptr);
    LogManager::init(path);
    qWarning("routed %d", 7);
    qInstallMessageHandler(previous);
    const QString line = QString::fromUtf8(readAll(path)).trimmed();
    EXPECT_TRUE(line.contains(" Warning: routed 7 (")) << line.toStdString();
    // The build passes the message context: the line says where it came from.
    EXPECT_TRUE(line.contains("logger_test.cpp:")) << line.toStdString();
    EXPECT_FALSE(line.endsWith("(:0, )")) << line.toStdString();
}

TEST(LoggerDeathTest, FatalMessagesAndUnusablePathsEndTheProgram) {
    QTemporaryDir dir;
    const QString path = dir.filePath("log.txt");
    // The block runs in a child process, so the test itself survives. Both lines must already be
    // in the file when the fatal message ends that process.
    EXPECT_DEATH(
        {
            Logger logger;
            logger.setLogFile(path);
            logger.writeLog(QtWarningMsg, QMessageLogContext(), "before");
            logger.writeLog(QtFatalMsg, QMessageLogContext(), "boom");
        },
        "");
    const QList<QByteArray> lines = readAll(path).split('\n');
    ASSERT_EQ(lines.size(), 3);
    EXPECT_TRUE(lines[1].endsWith(" Fatal: boom (:0, )"));

    // The folder named missing does not exist, so the file cannot be created.
    EXPECT_DEATH(Logger().setLogFile(dir.filePath("missing/log.txt")), "Could not create log file.");
}
