/*
 * Checks the interlace command from outside, by starting the built executable as a child process
 * and comparing its exit code, standard error and written print with what is expected. The fixture
 * makes a temporary folder with two views and a map of valid options; a test alters that map,
 * flattens it into words, and starts a process whose results are gathered once it has ended. In
 * these tests exit code 1 goes with refused options, with the reason on the first line of standard
 * error, and 2 with a job that failed later, with the reason on the last line. A few tests call
 * the option parsing in process instead, to look at the payload it builds.
 */
#include "tessaloom/commandline/interlacecommand.h"

#include "tessaloom/commandline/interlaceroptions.h"

#include "interlacer/craftedpng.h"
#include "interlacer/interlacerworkerpayload.h"
#include "support/colourcharts.h"
#include "support/specialfiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <QElapsedTimer>

#include <cmath>
#include <iostream>
#include <map>
#include <memory>
#include <optional>
#include <vector>

namespace {
// What a finished process left behind. firstLine is cut from errorText, and an exitCode of -1
// stands for a process that crashed or was ended by a signal, which no refused option or failed
// job is expected to give.
struct RunResult {
    int exitCode = -1;
    QString firstLine;
    QString errorText;
    QByteArray output;
};

// The file format follows from the suffix of the path, so a view named a.JPG holds real JPEG data.
// The ASSERT leaves this helper alone: a test that calls it carries on with its next statement,
// though it is marked as failed. The default height of 16 is the one that prints made without -s
// show.
void writeView(const QString& path, QRgb colour, QSize size = {16, 16}) {
    QImage image(size, QImage::Format_RGB32);
    image.fill(colour);
    ASSERT_TRUE(image.save(path));
}

// Starts the real executable with the interlacer switch and the given options.
std::unique_ptr<QProcess> startInterlacer(const QStringList& options, const QProcessEnvironment& environment,
                                          const QString& workingDirectory = {}) {
    // The caller owns the process and has to keep it until it has ended, because destroying a
    // running QProcess kills it.
    auto process = std::make_unique<QProcess>();
    process->setProcessEnvironment(environment);
    // Without a folder the child inherits the working directory of the test program, so relative
    // names among the options are of use only when a folder is given.
    if (!workingDirectory.isEmpty())
        process->setWorkingDirectory(workingDirectory);
    // start() does not wait for the program to end, which lets a test have several of them running
    // before it collects the first. Environment and working directory are read here, so they have
    // to be set before this call.
    process->start(TESSALOOM_EXECUTABLE, QStringList{"--cmd", "interlace"} + options);
    return process;
}

// Waits for the end and copies the results out, so the process may be destroyed afterwards. It
// also works on a process that has already been waited for, since QProcess keeps the exit code and
// the unread output. Standard error is decoded to text here; a test that needs its raw bytes has
// to read the process itself.
RunResult finish(QProcess& process, int milliseconds = 120000) {
    process.waitForFinished(milliseconds);
    RunResult result;
    // QProcess gives a meaningful exit code for a normal exit only; a crash is turned into -1 so
    // that it cannot pass for one of the program's own codes.
    result.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    result.errorText = QString::fromLocal8Bit(process.readAllStandardError());
    result.firstLine = result.errorText.section('\n', 0, 0);
    result.output = process.readAllStandardOutput();
    return result;
}

RunResult runInterlacer(const QStringList& options,
                        const QProcessEnvironment& environment = QProcessEnvironment::systemEnvironment(),
                        const QString& workingDirectory = {}, int milliseconds = 120000) {
    // The temporary owner returned by startInterlacer lives until the end of this full expression,
    // so the process outlasts the wait and the reads inside finish.
    return finish(*startInterlacer(options, environment, workingDirectory), milliseconds);
}

// GoogleTest builds a new fixture for every test, so each starts with an empty temporary folder of
// its own and may rename or overwrite what SetUp made.
class InterlaceCommandTest : public ::testing::Test {
protected:
    // A fatal failure here, also one inside writeView, keeps the test body from running. b.png is
    // written before a.png, so the order of creation differs from the order of names.
    void SetUp() override {
        ASSERT_TRUE(m_dir.isValid());
        QDir(m_dir.path()).mkpath("views");
        writeView(views() + "/b.png", qRgb(255, 0, 0));
        writeView(views() + "/a.png", qRgb(0, 0, 255));
    }

    QString views() const { return m_dir.filePath("views"); }
    QString path(const QString& name) const { return m_dir.filePath(name); }

    // A valid command line; each entry can be replaced or dropped (empty value list).
    std::map<QString, QStringList> validOptions() const {
        // These values fix the sizes expected further down: a width of 1 at 100 pixels per inch
        // gives 100 columns, and a height of 0.8 gives 80 rows when -s is added. The folder "out"
        // does not exist beforehand; the command has to make it.
        return {{"-i", {views()}},  {"-o", {path("out/print.png")}},
                {"--op", {"20"}},   {"--hr", {"100"}},
                {"--vr", {"100"}},  {"--lo", {"vertical"}},
                {"--iw", {"1"}},    {"--ih", {"0.8"}},
                {"-m", {"inside"}}, {"--ts", {"5"}}};
    }

    // Turns the map into command line words. {"--op", {"20"}} becomes "--op" "20", {"-f", {""}}
    // becomes the bare switch "-f", and {"--op", {}} gives nothing. An empty value can therefore
    // not be passed on this way. The words come out in the map's key order, not in the order of
    // validOptions.
    static QStringList flatten(const std::map<QString, QStringList>& options) {
        QStringList words;
        for (const auto& [name, values] : options) {
            if (values.isEmpty())
                continue;
            // Reached for a list holding one empty string as well, which is how a switch without a
            // value gets its name written.
            words << name;
            for (const QString& value : values)
                if (!value.isEmpty())
                    words << value;
        }
        return words;
    }

    // Removes the folder and everything in it when the fixture is destroyed, so the tests do not
    // clean up after themselves.
    QTemporaryDir m_dir;
};

// One refused command line: the changes are laid over validOptions, replacing or adding entries,
// and message is the exact first line expected on standard error.
struct OptionCase {
    std::map<QString, QStringList> changes; // an empty list drops the option
    QString message;
};

TEST_F(InterlaceCommandTest, EveryRejectedOptionGivesItsMessageAndTheHelp) {
    // A folder with files but no usable view: a text file, a bitmap whose suffix is not among
    // those accepted, and a PNG left out because it is hidden.
    QDir(m_dir.path()).mkpath("odd");
    QFile(path("odd/notes.txt")).open(QIODevice::WriteOnly);
    writeView(path("odd/a.bmp"), qRgb(1, 2, 3));
    writeView(path("odd/.hidden.png"), qRgb(1, 2, 3));
    QDir(m_dir.path()).mkpath("existing");
    // The unnamed QFile is closed by its destructor at the end of the statement and leaves an
    // empty file, which is enough for a name that is taken.
    QFile(path("existing/print.png")).open(QIODevice::WriteOnly);
    // A link that names no file yet is still a name in use.
    QFile::link(path("gone.png"), path("dangling.png"));
    ASSERT_TRUE(specialfiles::makeFifo(path("fifo.png")));

    // Starting from a valid command line means the message can be traced to the change. Some rows
    // sit right on a limit: a margin of 0.5 on both sides of a width of 1 leaves 1 - 2 x 0.5 = 0,
    // and a mechanical pitch of 20 equals the optical pitch and is refused as well. "nan" counts
    // as a number outside the range for a pitch, but as no number for a margin.
    const std::vector<OptionCase> cases = {
        {{{"-i", {}}}, "Input directory is mandatory."},
        {{{"-i", {path("missing")}}}, "Input directory does not exist or is not a directory."},
        {{{"-i", {path("views/a.png")}}}, "Input directory does not exist or is not a directory."},
        {{{"-i", {path("odd")}}}, "Input directory does not contain images."},
        {{{"-o", {}}}, "Output file is mandatory."},
        {{{"-o", {path("existing/print.png")}}}, "Output file already exists."},
        {{{"-o", {path("existing")}}}, "Output file already exists."},
        {{{"-o", {path("dangling.png")}}}, "Output file already exists."},
        {{{"-o", {path("existing")}}, {"-f", {""}}}, "Output file is a directory."},
        {{{"-o", {path("fifo.png")}}}, "Output file is not a regular file."},
        {{{"-o", {views() + "/b.png"}}, {"-f", {""}}}, "Output file is one of the input images."},
        {{{"-o", {path("views/a.png/sub/print.png")}}}, "Cannot create output directory."},
        {{{"-o", {path(QString(300, 'x') + ".png")}}}, "Cannot create output file."},
        {{{"--op", {}}}, "Optical pitch is mandatory."},
        {{{"--op", {"abc"}}}, "Optical pitch is not a number."},
        {{{"--op", {"120,5"}}}, "Optical pitch is not a number."},
        {{{"--op", {"0.5"}}}, "Optical pitch must be between 1 and 1000."},
        {{{"--op", {"1000.5"}}}, "Optical pitch must be between 1 and 1000."},
        {{{"--op", {"nan"}}}, "Optical pitch must be between 1 and 1000."},
        {{{"--hr", {}}}, "Horizontal resolution is mandatory."},
        {{{"--hr", {"x"}}}, "Horizontal resolution is not a number."},
        {{{"--hr", {"9"}}}, "Horizontal resolution must be between 10 and 10353."},
        {{{"--vr", {}}}, "Vertical resolution is mandatory."},
        {{{"--vr", {"x"}}}, "Vertical resolution is not a number."},
        {{{"--vr", {"10354"}}}, "Vertical resolution must be between 10 and 10353."},
        {{{"--lo", {}}}, "Lens orientation is mandatory."},
        {{{"--lo", {"diagonal"}}}, "Lest orientation must be either \"vertical\" or \"horizontal\"."},
        {{{"--iw", {}}}, "Width is mandatory."},
        {{{"--iw", {"wide"}}}, "Width is not a number."},
        {{{"--iw", {"0.4"}}}, "Width must be between 0.5 and 100."},
        {{{"--ih", {}}}, "Height is mandatory."},
        {{{"--ih", {"tall"}}}, "Height is not a number."},
        {{{"--ih", {"101"}}}, "Height must be between 0.5 and 100."},
        {{{"-m", {}}}, "Margins position is mandatory."},
        {{{"-m", {"around"}}}, "Margins position must be either \"inside\" or \"outside\"."},
        {{{"--mw", {"x"}}}, "Margin left/right is not a number."},
        {{{"--mh", {"x"}}}, "Margin top/bottom is not a number."},
        {{{"-r", {"2.5"}}}, "Rows is not a number."},
        {{{"-r", {"0"}}}, "Rows must be between 1 and 10."},
        {{{"-r", {"11"}}}, "Rows must be between 1 and 10."},
        {{{"-c", {"x"}}}, "Columns is not a number."},
        {{{"-c", {"11"}}}, "Columns must be between 1 and 10."},
        {{{"--ib", {"x"}}}, "Side images to blend is not a number."},
        {{{"-c", {"2"}}}, "Mechanical pitch is mandatory."},
        {{{"-c", {"2"}}, {"--mp", {"x"}}}, "Mechanical pitch is not a number."},
        {{{"-c", {"2"}}, {"--mp", {"1001"}}}, "Mechanical pitch must be between 1 and 1000."},
        {{{"-c", {"2"}}, {"--mp", {"19.9"}}}, "Mechanical pitch must be greater than optical pitch."},
        {{{"-c", {"2"}}, {"--mp", {"20"}}}, "Mechanical pitch must be greater than optical pitch."},
        {{{"--ts", {}}}, "Transition speed is mandatory."},
        {{{"--ts", {"x"}}}, "Transition speed must be a number from 0 to 10."},
        {{{"--ts", {"-1"}}}, "Transition speed must be a number from 0 to 10."},
        {{{"--ts", {"10.5"}}}, "Transition speed must be a number from 0 to 10."},
        {{{"--ts", {"nan"}}}, "Transition speed must be a number from 0 to 10."},
        {{{"--mw", {"-0.1"}}}, "Margin left/right must not be negative."},
        {{{"--mh", {"-0.1"}}}, "Margin top/bottom must not be negative."},
        {{{"--mw", {"nan"}}}, "Margin left/right is not a number."},
        {{{"--mh", {"inf"}}, {"-m", {"outside"}}}, "Margin top/bottom is not a number."},
        {{{"--mw", {"0.5"}}}, "Margins leave no room for the image."},
        {{{"--ib", {"-1"}}}, "Side images to blend must be between 0 and 65535."},
        {{{"--ib", {"65536"}}}, "Side images to blend must be between 0 and 65535."},
        // The first failing check wins.
        {{{"--op", {"x"}}, {"--hr", {"x"}}, {"--ts", {}}}, "Optical pitch is not a number."},
        {{{"-o", {}}, {"--op", {}}}, "Output file is mandatory."},
        {{{"-r", {"0"}}, {"-c", {"0"}}}, "Rows must be between 1 and 10."},
        {{{"--pitch", {"30"}}}, "Unknown option 'pitch'."},
    };
    // A few cases at a time: each is a start of the whole program, slow on a loaded machine.
    constexpr std::size_t Together = 8;
    // Kept in step with cases: started[i] runs cases[i], which the second loop relies on.
    std::vector<std::unique_ptr<QProcess>> started;
    for (const OptionCase& c : cases) {
        auto options = validOptions();
        // Running together, the cases must not probe one output file.
        options["-o"] = {path(QStringLiteral("out/print-%1.png").arg(started.size()))};
        // Applied last, so a case that tests -o replaces the separate output name given just
        // above.
        for (const auto& [name, values] : c.changes)
            options[name] = values;
        started.push_back(startInterlacer(flatten(options), QProcessEnvironment::systemEnvironment()));
        // A sliding window: the ninth start waits for index 9 - 1 - 8 = 0, the tenth for index 1,
        // and so on. Waiting for the oldest keeps the number running at once bounded without
        // collecting any result yet.
        if (started.size() > Together)
            started[started.size() - 1 - Together]->waitForFinished(120000);
    }
    for (std::size_t i = 0; i < cases.size(); ++i) {
        const OptionCase& c = cases[i];
        const RunResult result = finish(*started[i]);
        EXPECT_EQ(result.exitCode, 1) << c.message.toStdString();
        EXPECT_EQ(result.firstLine, c.message);
        // The layout expected is the message, one blank line, then the usage text from the third
        // line on.
        EXPECT_EQ(result.errorText.section('\n', 1, 1), "") << c.message.toStdString();
        EXPECT_TRUE(result.errorText.section('\n', 2).startsWith("Usage: ")) << c.message.toStdString();
        EXPECT_TRUE(result.errorText.contains("--optical-pitch <pitch>"));
        EXPECT_TRUE(result.output.isEmpty());
    }
    // Opening the dangling link for writing would have created its target, so the absence of
    // gone.png shows that the refusal came without writing through the link.
    EXPECT_TRUE(QFileInfo(path("dangling.png")).isSymLink());
    EXPECT_FALSE(QFile::exists(path("gone.png")));
}

// Read as the window's slider: speed 0 is weight 1, speed 10 weight 0.
TEST_F(InterlaceCommandTest, TransitionSpeedIsTheSlidersPosition) {
    // An empty weight marks a speed that must be refused. For the others the weight is 1 - speed /
    // 10, so 2.5 gives 0.75.
    const struct {
        QString speed;
        std::optional<double> weight;
    } cases[] = {
        {"0", 1.0}, {"5", 0.5}, {"10", 0.0}, {"2.5", 0.75}, {"", std::nullopt}, {"inf", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.speed.toStdString());
        auto options = validOptions();
        // The option is taken out of the map and appended by hand, because flatten drops empty
        // values and the case "" has to reach the parser as a real, empty word.
        options.erase("--ts");
        InterlacerOptions parser;
        const auto payload =
            parser.check(QStringList{"prog"} + flatten(options) + QStringList{"--ts", c.speed});
        if (!c.weight) {
            ASSERT_FALSE(payload.has_value());
            EXPECT_EQ(payload.error(), "Transition speed must be a number from 0 to 10.");
            continue;
        }
        ASSERT_TRUE(payload.has_value()) << payload.error().toStdString();
        EXPECT_DOUBLE_EQ(payload->transitionWeight(), *c.weight);
    }
}

TEST_F(InterlaceCommandTest, HelpAndVersionStillNeedTheInputFolder) {
    // With no words, and with either of these words alone, the run ends at the same missing input
    // folder and with exit code 1, so a script cannot use --help or --version as a call that
    // succeeds.
    for (const QStringList& words : {QStringList{}, QStringList{"--help"}, QStringList{"--version"}}) {
        const RunResult result = runInterlacer(words);
        EXPECT_EQ(result.exitCode, 1);
        EXPECT_EQ(result.firstLine, "Input directory is mandatory.");
    }
}

// A short option outside the Basic Multilingual Plane is one character, not two
// halves that no encoding can write.
TEST_F(InterlaceCommandTest, UnknownOptionsAreNamedAsTypedInUtf8) {
    // Letters after a single dash are separate options, so "-a" followed by an emoji gives two
    // names in the message. The last case spreads three unknown characters over two words and
    // expects them listed in the order typed.
    const struct {
        QStringList words;
        QString message;
    } cases[] = {
        {{"-\U0001F600"}, "Unknown option '\U0001F600'."},
        {{"-a\U0001F600"}, "Unknown options: a, \U0001F600."},
        {{"--\U0001F600"}, "Unknown option '\U0001F600'."},
        {{"-\U0001F600\U0001F4F7", "-\u00e9"}, "Unknown options: \U0001F600, \U0001F4F7, \u00e9."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.message.toStdString());
        // The words hold no -o, yet the unknown option is what gets reported: that check comes
        // before the one for mandatory options. The process is read directly because finish would
        // keep the decoded text and lose the bytes.
        auto process =
            startInterlacer(QStringList{"-i", views()} + c.words, QProcessEnvironment::systemEnvironment());
        process->waitForFinished(120000);
        EXPECT_EQ(process->exitCode(), 1);
        const QByteArray bytes = process->readAllStandardError();
        const QString text = QString::fromUtf8(bytes);
        // Bytes that are not valid UTF-8 decode to the replacement character, which encodes to
        // other bytes, so the round trip no longer matches.
        EXPECT_EQ(text.toUtf8(), bytes) << "not valid UTF-8";
        EXPECT_EQ(text.section('\n', 0, 0), c.message);
        // Catches what the round trip cannot: a program that had already lost the character and
        // wrote a well-formed replacement character in its place.
        EXPECT_FALSE(text.contains(QChar::ReplacementCharacter));
    }
}

TEST_F(InterlaceCommandTest, OutputFolderIsCreatedAndStaysAfterALaterFailure) {
    auto options = validOptions();
    options["-o"] = {path("new/deeper/print.png")};
    // The output file is checked before the optical pitch, so this failure comes after the folder
    // has been made.
    options["--op"] = {};
    const RunResult result = runInterlacer(flatten(options));
    EXPECT_EQ(result.firstLine, "Optical pitch is mandatory.");
    EXPECT_TRUE(QFileInfo(path("new/deeper")).isDir());
    // Whatever was done to find out that a file can be created here must not leave that file
    // behind.
    EXPECT_FALSE(QFile::exists(path("new/deeper/print.png")));
}

TEST_F(InterlaceCommandTest, ForcedOutputIsUntouchedUntilThePrintIsWritten) {
    QFile existing(path("print.png"));
    ASSERT_TRUE(existing.open(QIODevice::WriteOnly));
    existing.write("earlier print");
    existing.close();
    auto options = validOptions();
    options["-o"] = {path("print.png")};
    options["-f"] = {""};
    // The transition speed is checked after the output file, so the forced output has already been
    // accepted when this run fails. Had it been opened for writing at that point, the earlier
    // content would be gone.
    options["--ts"] = {};
    EXPECT_EQ(runInterlacer(flatten(options)).firstLine, "Transition speed is mandatory.");
    ASSERT_TRUE(existing.open(QIODevice::ReadOnly));
    EXPECT_EQ(existing.readAll(), "earlier print");
    existing.close();

    options["--ts"] = {"5"};
    EXPECT_EQ(runInterlacer(flatten(options)).exitCode, 0);
    // The old content was no image, so a readable size proves the file was replaced. It is 1 inch
    // at 100 pixels per inch wide and, without -s, as high as the views.
    EXPECT_EQ(QImage(path("print.png")).size(), QSize(100, 16));
}

TEST_F(InterlaceCommandTest, UserFolderComesFirstAndItsFailureIsFatal) {
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // The path leads through a regular file, so no folder can be created there, whatever rights
    // the user has.
    environment.insert("XDG_DATA_HOME", path("views/a.png/data"));
    // Without any option: the user folder is set up before the options are read.
    const RunResult result = runInterlacer({}, environment, m_dir.path());
    // The -1 comes from finish and means a crash or a signal; an ordinary refusal would give 1.
    EXPECT_EQ(result.exitCode, -1) << "ends abnormally";
    EXPECT_TRUE(result.errorText.contains("Cannot create application user directory!"));
    EXPECT_FALSE(result.errorText.contains("Input directory is mandatory."));
}

TEST_F(InterlaceCommandTest, PluginsAreSearchedBesideTheProgramNotInTheWorkingFolder) {
    // A decoy: a relative plugin path would lead to this folder, because the program is started
    // with the temporary folder as its working directory.
    QDir(m_dir.path()).mkpath("plugins/imageformats");
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // Makes Qt log the plugin folders it looks into on standard error, where the expression below
    // picks them up.
    environment.insert("QT_DEBUG_PLUGINS", "1");
    const RunResult result = runInterlacer(flatten(validOptions()), environment, m_dir.path());
    ASSERT_EQ(result.exitCode, 0) << result.errorText.toStdString();

    static const QRegularExpression checked(QStringLiteral("checking directory path \"([^\"]*)\""));
    QStringList folders;
    for (auto match = checked.globalMatch(result.errorText); match.hasNext();)
        folders << match.next().captured(1);
    // The views are read without Qt's image plugins; whatever plugin Qt
    // still looks for is never searched in the working folder.
    for (const QString& folder : folders) {
        // A relative folder would be resolved against the working directory, which is why it fails
        // the test even before the prefix is compared.
        EXPECT_TRUE(QDir::isAbsolutePath(folder)) << folder.toStdString();
        EXPECT_FALSE(folder.startsWith(m_dir.path())) << folder.toStdString();
    }
}

// Files of other formats under a view's name are refused by their content,
// and no program a decoder of theirs would start is ever run.
TEST_F(InterlaceCommandTest, OtherFormatsUnderViewNamesAreRefusedAndStartNothing) {
    QDir(m_dir.path()).mkpath("bin");
    const QString marker = path("started.txt");
    for (const char* program :
         {"gs", "gsc", "html2ps", "rsvg-convert", "inkscape", "gm", "convert", "magick"}) {
        QFile fake(path(QString("bin/") + program));
        ASSERT_TRUE(fake.open(QIODevice::WriteOnly));
        // Both arguments go into one arg() call, so a percent sign in the temporary path is not
        // taken for a place to fill. echo is built into the shell and /bin/sh is given in full, so
        // the script works with the reduced PATH as well.
        fake.write(QString("#!/bin/sh\necho %1 >> '%2'\n").arg(program, marker).toUtf8());
        fake.close();
        // Without the execute bit a search through PATH would pass over the file, and the test
        // could not notice an attempt to start it. The file is closed first, since Linux refuses
        // to execute a file that is open for writing.
        fake.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    }
    // The SVG and HTML contents point to this picture, which lies outside the folder of views.
    writeView(path("outside.png"), qRgb(0, 255, 0));
    const std::pair<const char*, QByteArray> contents[] = {
        {"svg", "<svg xmlns=\"http://www.w3.org/2000/svg\" xmlns:xlink=\"http://www.w3.org/1999/xlink\" "
                "width=\"16\" height=\"16\"><image xlink:href=\"" +
                    path("outside.png").toUtf8() + "\" width=\"16\" height=\"16\"/></svg>"},
        {"mvg", "viewbox 0 0 16 16\nfill red\nrectangle 0 0 16 16\n"},
        {"ps", "%!PS-Adobe-3.0\n%%BoundingBox: 0 0 16 16\nnewpath 0 0 moveto 16 16 lineto stroke showpage\n"},
        {"pdf", "%PDF-1.4\n1 0 obj << /Type /Catalog >> endobj\ntrailer << /Root 1 0 R >>\n%%EOF\n"},
        {"html", "<html><body><img src=\"" + path("outside.png").toUtf8() + "\"></body></html>\n"},
    };
    struct Run {
        QString view;
        std::unique_ptr<QProcess> process;
    };
    // Five contents under five suffixes make 25 runs, all started before the first is collected.
    // Each has its own folder and output, so they cannot disturb one another.
    std::vector<Run> runs;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("PATH", path("bin"));
    for (const auto& [kind, bytes] : contents) {
        for (const char* suffix : {"jpg", "jpeg", "png", "tif", "tiff"}) {
            const QString folder = path(QString("views-%1-%2").arg(kind, suffix));
            QDir().mkpath(folder);
            // A good view beside the bad one, so the folder is accepted and the run has to fail on
            // b itself.
            writeView(folder + "/a.png", qRgb(0, 0, 255));
            QFile view(folder + "/b." + suffix);
            ASSERT_TRUE(view.open(QIODevice::WriteOnly));
            view.write(bytes);
            view.close();
            auto options = validOptions();
            options["-i"] = {folder};
            options["-o"] = {folder + "/print.png"};
            runs.push_back({view.fileName(), startInterlacer(flatten(options), environment)});
        }
    }
    for (Run& run : runs) {
        const RunResult result = finish(*run.process, 120000);
        SCOPED_TRACE(run.view.toStdString());
        EXPECT_EQ(result.exitCode, 2);
        // Other output may come first, so the last line is compared. trimmed() removes the final
        // newline; without that the last section would be empty.
        EXPECT_EQ(result.errorText.trimmed().section('\n', -1),
                  "Cannot read view " + run.view + ": it is not a JPEG, PNG or TIFF file");
    }
    EXPECT_FALSE(QFile::exists(marker)) << "a program was started";
}

TEST_F(InterlaceCommandTest, GoodRunWritesThePrintAtItsResolution) {
    // Without stretching the picture keeps the views' own height (16 pixels).
    const struct {
        QString position;
        QString lens;
        bool stretch;
        int width;
        int height;
    } cases[] = {
        {"inside", "vertical", true, 100, 80},
        {"OUTSIDE", "Vertical", true, 120, 90},
        {"outside", "horizontal", true, 90, 120},
        {"inside", "vertical", false, 100, 16},
    };
    for (const auto& c : cases) {
        auto options = validOptions();
        options["-m"] = {c.position};
        options["--lo"] = {c.lens};
        options["-s"] = c.stretch ? QStringList{""} : QStringList{};
        options["--mw"] = {"0.1"};
        options["--mh"] = {"0.05"};
        options["-o"] = {path("out/print.png")};
        // The cases share one output name, so from the second on the file exists and would be
        // refused without the switch.
        options["-f"] = {""};
        const RunResult result = runInterlacer(flatten(options));
        ASSERT_EQ(result.exitCode, 0) << result.errorText.toStdString();
        const QImage print(path("out/print.png"));
        ASSERT_FALSE(print.isNull());
        EXPECT_EQ(print.size(), QSize(c.width, c.height)) << c.position.toStdString() << c.lens.toStdString();
        // PNG stores whole pixels per metre: 100 per inch is 3937.008, kept as 3937, which
        // converts back to slightly less than 100. Hence a tolerance and not an exact comparison.
        EXPECT_NEAR(print.dotsPerMeterX() * 0.0254, 100, 0.5);
        EXPECT_NEAR(print.dotsPerMeterY() * 0.0254, 100, 0.5);
        EXPECT_TRUE(result.output.isEmpty()) << "nothing goes to standard output";
    }
}

TEST_F(InterlaceCommandTest, UnreadableViewFailsWithExitTwo) {
    // The folder listing goes by name, so this file passes the option checks as a third view and
    // is found out when the job reads it. That is why the code is 2 and not 1.
    QFile broken(views() + "/c.png");
    ASSERT_TRUE(broken.open(QIODevice::WriteOnly));
    broken.write("this is not an image");
    broken.close();
    const RunResult result = runInterlacer(flatten(validOptions()));
    EXPECT_EQ(result.exitCode, 2);
    EXPECT_TRUE(result.errorText.trimmed().section('\n', -1).startsWith(
        "Cannot read view " + views() + "/c.png: it is not a JPEG, PNG or TIFF file"))
        << result.errorText.toStdString();
    EXPECT_FALSE(QFile::exists(path("out/print.png")));
}

TEST_F(InterlaceCommandTest, AViewBeyondTheMemoryBudgetFailsWithTheFigures) {
    QFile huge(views() + "/c.png");
    ASSERT_TRUE(huge.open(QIODevice::WriteOnly));
    // The declared size is what counts here: the refusal has to name these dimensions and the
    // memory they need.
    huge.write(craftedpng::bytes(300000, 300000));
    huge.close();
    const RunResult result = runInterlacer(flatten(validOptions()));
    EXPECT_EQ(result.exitCode, 2);
    // The limit is the interlacer's own: what its process held is left out of it.
    const QRegularExpression figures(
        "^Cannot read view " + QRegularExpression::escape(huge.fileName()) +
        ": it declares 300000 x 300000 pixels, which need 540004 MB, more than the "
        "\\d+ MB that views may use \\(three quarters of this machine's memory\\)$");
    EXPECT_TRUE(figures.match(result.errorText.trimmed().section('\n', -1)).hasMatch())
        << result.errorText.toStdString();
    EXPECT_FALSE(QFile::exists(path("out/print.png")));
}

TEST_F(InterlaceCommandTest, UnwritableOutputFolderFailsWithExitTwo) {
    // An existing file in a folder where no file can be made, even by the
    // superuser; --force takes it without a probe, so the job's write fails.
    const QString unwritable = QStringLiteral("/proc/self/comm");
    // Where there is no such file the name would not be an existing regular file, and the run
    // would no longer get past the option checks to the write.
    if (!QFileInfo(unwritable).isFile())
        GTEST_SKIP() << "needs the proc file system";
    auto options = validOptions();
    options["-o"] = {unwritable};
    options["-f"] = {""};
    const RunResult result = runInterlacer(flatten(options));
    EXPECT_EQ(result.exitCode, 2);
    EXPECT_TRUE(result.errorText.trimmed().section('\n', -1).startsWith("Cannot write the image file"))
        << result.errorText.toStdString();
}

TEST_F(InterlaceCommandTest, PayloadFollowsTheOptions) {
    QDir(m_dir.path()).mkpath("mixed");
    // The names are created out of order and mix upper and lower case in name and suffix. The
    // hidden file has to be missing from the list below.
    for (const char* name : {"B.png", "a.JPG", "c.tif", "d.JPEG", "e.tiff", ".hidden.png"})
        writeView(path("mixed/") + name, qRgb(9, 9, 9));
    auto options = validOptions();
    options["-i"] = {path("mixed")};
    options["--mw"] = {"1"};
    options["--mh"] = {"0.5"};
    options["--iw"] = {"10"};
    options["--ih"] = {"8"};
    options["-c"] = {"2"};
    options["--mp"] = {"20.5"};
    options["-b"] = {""};
    options["--ib"] = {"3"};
    // The first word takes the place of the program name, as in a real argument list.
    const InterlacerWorkerPayload payload =
        InterlaceCommand::parseArguments(QStringList{"prog"} + flatten(options));
    QStringList names;
    for (const QString& file : payload.inputFiles())
        names << QFileInfo(file).fileName();
    EXPECT_EQ(names, (QStringList{"a.JPG", "B.png", "c.tif", "d.JPEG", "e.tiff"}));
    EXPECT_TRUE(QFileInfo(payload.inputFiles().front()).isAbsolute());
    // The pitches are lenses per inch and the payload holds the inverse: 1/20 inch from the
    // optical pitch, and 1/20.5 from the mechanical one, which is present because there are two
    // columns.
    EXPECT_DOUBLE_EQ(payload.cellSize(), 1.0 / 20);
    ASSERT_TRUE(payload.lensSize().has_value());
    EXPECT_DOUBLE_EQ(*payload.lensSize(), 1.0 / 20.5);
    EXPECT_DOUBLE_EQ(payload.totalWidth(), 10);
    EXPECT_DOUBLE_EQ(payload.totalHeight(), 8);
    EXPECT_DOUBLE_EQ(payload.requestedMarginWidth(), 1);
    // Not the 0.5 that was given: with margins inside, the result equals 8 x 1 / 10, in proportion
    // to the margin on the width. That leaves 8 x 6.4 for the picture, the same shape as 10 x 8.
    // Outside margins, checked below, keep the value as given.
    EXPECT_DOUBLE_EQ(payload.requestedMarginHeight(), 0.8);
    EXPECT_EQ(payload.cols(), 2);
    EXPECT_EQ(payload.rows(), 1);
    EXPECT_TRUE(payload.autoBlendEnabled());
    EXPECT_FALSE(payload.stretchEnabled());
    EXPECT_EQ(payload.sideImagesToBlend(), 3);
    EXPECT_DOUBLE_EQ(payload.transitionWeight(), 0.5) << "speed 5";
    EXPECT_EQ(payload.lensOrientation(), 0);

    // Now the margins are added to both sides of the picture: 10 + 2 x 1 = 12 and 8 + 2 x 0.5 = 9.
    options["-m"] = {"outside"};
    // Dropping -c falls back to one column. The same kind of text for --mp is refused when there
    // are two columns, so it passes here just because it is not looked at.
    options["-c"] = {};
    options["--mp"] = {"not even a number"};
    const InterlacerWorkerPayload outside =
        InterlaceCommand::parseArguments(QStringList{"prog"} + flatten(options));
    EXPECT_DOUBLE_EQ(outside.totalWidth(), 12);
    EXPECT_DOUBLE_EQ(outside.totalHeight(), 9);
    EXPECT_DOUBLE_EQ(outside.requestedMarginHeight(), 0.5);
    EXPECT_FALSE(outside.lensSize().has_value()) << "one column reads no mechanical pitch";
}
} // namespace

// Names that start with ":" are files of the working folder like any other,
// not the program's own resources.
TEST_F(InterlaceCommandTest, NamesStartingWithAColonAreFilesInTheWorkingFolder) {
    // Joined by hand: Qt's own joining would take ":views" for a resource too.
    const QString folder = m_dir.path() + "/";
    // From here on views() names a folder that no longer exists, so -i has to be replaced as well.
    ASSERT_TRUE(QDir().rename(views(), folder + ":views"));
    auto options = validOptions();
    options["-i"] = {":views"};
    options["-o"] = {":print.png"};
    // Both names are relative, so the run depends on the working folder passed here.
    const RunResult first =
        runInterlacer(flatten(options), QProcessEnvironment::systemEnvironment(), m_dir.path());
    EXPECT_EQ(first.exitCode, 0) << first.errorText.toStdString();
    EXPECT_EQ(QImage(folder + ":print.png").size(), QSize(100, 16));
    // The same command again: finding the earlier print shows that the check for an existing file
    // takes the colon name as a file too.
    EXPECT_EQ(
        runInterlacer(flatten(options), QProcessEnvironment::systemEnvironment(), m_dir.path()).firstLine,
        "Output file already exists.");
    // Exactly the print and the views remain, so neither run left a temporary file or a
    // differently named copy behind.
    EXPECT_EQ(QDir(m_dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
              (QStringList{":print.png", ":views"}));
}

// A view that is no regular file, even behind links, ends the job with its
// reason instead of being waited on, read without end or left out.
TEST_F(InterlaceCommandTest, ViewsThatAreNotRegularFilesFailFastWithTheirReason) {
    const std::vector<specialfiles::Kind> kinds = specialfiles::irregularViews();
    for (std::size_t k = 0; k < kinds.size(); ++k) {
        const specialfiles::Kind& kind = kinds[k];
        SCOPED_TRACE(kind.name);
        const QString folder = path(QString("kind%1").arg(k));
        ASSERT_TRUE(QDir().mkpath(folder));
        // Good views stand on both sides of the irregular one. If it were left out, the remaining
        // two would still make a print, and the exit code below would show it.
        writeView(folder + "/a.png", qRgb(255, 0, 0));
        ASSERT_TRUE(kind.make(folder, "b.png"));
        writeView(folder + "/c.png", qRgb(0, 0, 255));
        auto options = validOptions();
        options["-i"] = {folder};
        options["-o"] = {folder + "/out/print.png"};
        QElapsedTimer timer;
        timer.start();
        // Twenty seconds instead of the usual two minutes, so a program stuck on a view is given
        // up on early. The measured time goes to the log and is not checked.
        const RunResult result =
            runInterlacer(flatten(options), QProcessEnvironment::systemEnvironment(), {}, 20000);
        std::cout << kind.name << ": ended after " << timer.elapsed() << " ms\n";
        specialfiles::releaseReaders(folder + "/b.png");
        EXPECT_EQ(result.exitCode, 2);
        EXPECT_EQ(result.errorText.trimmed().section('\n', -1),
                  QString("Cannot read view %1/b.png: %2").arg(folder, kind.reason))
            << result.errorText.toStdString();
        EXPECT_FALSE(QFile::exists(folder + "/out/print.png"));
    }
}

namespace {
// The kind of file at path, after following links; 0 when there is none.
mode_t kindOf(const QString& path) {
    // stat() looks at what a link points to, so a link to a FIFO gives S_IFIFO and a dangling link
    // gives 0. The mask strips the permission bits, leaving a value that can be compared with the
    // S_IF constants.
    struct stat status{};
    return ::stat(QFile::encodeName(path).constData(), &status) == 0 ? status.st_mode & S_IFMT : 0;
}
} // namespace

// The print replaces the file it is saved to: nothing but a regular file
// that is not one of the views may stand there, with or without --force.
TEST_F(InterlaceCommandTest, OutputsThatAreNotRegularFilesOrViewsAreRefusedAndLeftAlone) {
    ASSERT_TRUE(specialfiles::makeFifo(path("fifo.png")));
    // Device nodes need the superuser; the tests run as root in the build root.
    if (::geteuid() != 0)
        GTEST_SKIP() << "making a device node needs the superuser";
    ASSERT_TRUE(specialfiles::makeNullDevice(path("null.png")));
    ASSERT_TRUE(specialfiles::makeLink(path("fifo.png"), path("fifolink.png")));
    ASSERT_TRUE(QDir(m_dir.path()).mkdir("folder.png"));
    ASSERT_TRUE(specialfiles::makeLink(views() + "/a.png", path("viewlink.png")));
    // A hard link has a path of its own and is no symbolic link, so neither comparing nor
    // resolving paths shows that it is a view; the identity of the file has to be compared.
    ASSERT_EQ(::link(QFile::encodeName(views() + "/b.png").constData(),
                     QFile::encodeName(path("hard.png")).constData()),
              0);
    QFile view(views() + "/a.png");
    ASSERT_TRUE(view.open(QIODevice::ReadOnly));
    // Kept to prove at the end that none of the runs wrote to the view, whether by its own name or
    // through the link.
    const QByteArray viewBytes = view.readAll();
    view.close();

    // plain is the message without --force and forced the one with it. They differ for the folder
    // alone: elsewhere --force changes nothing, and a view is named as such even where "already
    // exists" would also be true.
    const struct {
        QString output;
        mode_t kind;
        const char* plain;
        const char* forced;
    } cases[] = {
        {path("fifo.png"), S_IFIFO, "Output file is not a regular file.",
         "Output file is not a regular file."},
        {path("fifolink.png"), S_IFIFO, "Output file is not a regular file.",
         "Output file is not a regular file."},
        {path("null.png"), S_IFCHR, "Output file is not a regular file.",
         "Output file is not a regular file."},
        {path("folder.png"), S_IFDIR, "Output file already exists.", "Output file is a directory."},
        {views() + "/a.png", S_IFREG, "Output file is one of the input images.",
         "Output file is one of the input images."},
        {views() + "/../views/a.png", S_IFREG, "Output file is one of the input images.",
         "Output file is one of the input images."},
        {path("viewlink.png"), S_IFREG, "Output file is one of the input images.",
         "Output file is one of the input images."},
        {path("hard.png"), S_IFREG, "Output file is one of the input images.",
         "Output file is one of the input images."},
    };
    for (const auto& c : cases) {
        for (const bool force : {false, true}) {
            SCOPED_TRACE((c.output + (force ? " --force" : "")).toStdString());
            auto options = validOptions();
            options["-o"] = {c.output};
            options["-f"] = force ? QStringList{""} : QStringList{};
            // Opening a FIFO for writing blocks until someone reads from it, so the shorter limit
            // matters if the command ever opens its output before checking what it is.
            const RunResult result =
                runInterlacer(flatten(options), QProcessEnvironment::systemEnvironment(), {}, 20000);
            EXPECT_EQ(result.exitCode, 1);
            EXPECT_EQ(result.firstLine, force ? c.forced : c.plain) << result.errorText.toStdString();
            EXPECT_TRUE(result.errorText.section('\n', 2).startsWith("Usage: "));
            // Had the print been moved into place, a regular file would stand here instead of the
            // FIFO, device or folder. The views and the link to one are regular either way, so
            // they are checked after the loops.
            EXPECT_EQ(kindOf(c.output), c.kind);
        }
    }
    ASSERT_TRUE(view.open(QIODevice::ReadOnly));
    EXPECT_EQ(view.readAll(), viewBytes);
    EXPECT_TRUE(QFileInfo(path("viewlink.png")).isSymLink());
}

// Views are counted in 16 bits by the engine: a folder holding more is
// refused, never interlaced from its first 65,535 views.
TEST_F(InterlaceCommandTest, MoreViewsThanTheEngineCanIndexAreRefused) {
    QDir(m_dir.path()).mkpath("many");
    // 65,536 white views, then 65,536 black ones; a file system allows some
    // 65,000 links to one file, so each colour has two files of 32,768 links.
    constexpr int LinksPerFile = 32768;
    // Four files of one pixel each: two white, then two black. Hard links to them give the folder
    // its many entries at little cost in disk space.
    QList<QByteArray> sources;
    for (int s = 0; s < 4; ++s) {
        sources << QFile::encodeName(path(QString("source%1.png").arg(s)));
        writeView(QFile::decodeName(sources.last()), s < 2 ? qRgb(255, 255, 255) : qRgb(0, 0, 0), {1, 1});
    }
    // Makes 4 x 32768 = 131072 names. i / LinksPerFile picks the source: 65535 gives 1, still
    // white, and 65536 gives 2, the first black one. Six padded digits keep the name order equal
    // to the order of i. A count cut to 16 bits would come out as 0 here.
    for (int i = 0; i < 4 * LinksPerFile; ++i) {
        const QByteArray name = QFile::encodeName(path(QString("many/%1.png").arg(i, 6, 10, QChar('0'))));
        ASSERT_EQ(::link(sources[i / LinksPerFile].constData(), name.constData()), 0) << i;
    }
    auto options = validOptions();
    options["-i"] = {path("many")};
    const RunResult result = runInterlacer(flatten(options));
    // Code 1 places the refusal among the option checks, before the job starts reading views.
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_EQ(result.firstLine, "Input directory contains more than 65535 images.")
        << result.errorText.toStdString();
    EXPECT_FALSE(QFile::exists(path("out/print.png")));
}

TEST_F(InterlaceCommandTest, JpegAndTiffViewsAreInterlacedInNameOrder) {
    QDir(m_dir.path()).mkpath("five");
    const struct {
        const char* name;
        const char* format;
    } files[] = {
        {"a.jpg", "JPEG"}, {"B.jpeg", "JPEG"}, {"c.TIF", "TIFF"}, {"d.tiff", "TIFF"}, {"e.png", "PNG"}};
    // The format is passed explicitly, so the content does not depend on how QImage would read a
    // suffix such as TIF.
    for (const auto& file : files) {
        QImage image(16, 16, QImage::Format_RGB32);
        image.fill(qRgb(200, 100, 50));
        ASSERT_TRUE(image.save(path("five/") + file.name, file.format));
    }
    auto options = validOptions();
    options["-i"] = {path("five")};
    // The list is checked in process first, for its order; the real run after it shows that the
    // files can also be decoded. Plain byte order would put B.jpeg before a.jpg.
    const InterlacerWorkerPayload payload =
        InterlaceCommand::parseArguments(QStringList{"prog"} + flatten(options));
    QStringList names;
    for (const QString& file : payload.inputFiles())
        names << QFileInfo(file).fileName();
    EXPECT_EQ(names, (QStringList{"a.jpg", "B.jpeg", "c.TIF", "d.tiff", "e.png"}));

    const RunResult result = runInterlacer(flatten(options));
    EXPECT_EQ(result.exitCode, 0) << result.errorText.toStdString();
    // The program writes its parameters to standard error; the count shows that none of the five
    // files was passed over.
    EXPECT_TRUE(result.errorText.contains("inputImages: 5")) << result.errorText.toStdString();
    EXPECT_EQ(QImage(path("out/print.png")).size(), QSize(100, 16));
}

// Views are listed as people read their names: numbers by their value, letters without regard to case.
TEST_F(InterlaceCommandTest, ViewsAreListedWithTheirNumbersInOrder) {
    QDir(m_dir.path()).mkpath("numbered");
    // 07 and 7 have the same value, and the one with the leading zero is expected first. Compared
    // as text, frame10 would come before Frame2 and view-10 before view-9.
    const QStringList expected{"07.png",     "7.png",       "frame1.png", "Frame2.png",
                               "FRAME3.png", "frame10.png", "view-9.jpg", "view-10.jpg"};
    // Written from the last name to the first, so a listing in order of creation cannot match by
    // chance. The test happens before the decrement takes effect in the body, so i runs from 7
    // down to 0.
    for (qsizetype i = expected.size(); i-- > 0;)
        writeView(path("numbered/") + expected[i], qRgb(9, 9, 9));
    auto options = validOptions();
    options["-i"] = {path("numbered")};
    const InterlacerWorkerPayload payload =
        InterlaceCommand::parseArguments(QStringList{"prog"} + flatten(options));
    QStringList names;
    for (const QString& file : payload.inputFiles())
        names << QFileInfo(file).fileName();
    EXPECT_EQ(names, expected);
}

// Twelve views named 1 to 12, or view-1 to view-12, give the print of the same views named 01 to 12,
// byte for byte: the lenses take them in the order of their numbers either way.
TEST_F(InterlaceCommandTest, UnpaddedNumbersGiveThePrintOfPaddedOnes) {
    // The width goes to arg(): 2 turns 1 into "01", 0 leaves it as "1". The padded folder has to
    // come first, because its print is the reference for the other two.
    const struct {
        const char* folder;
        const char* pattern;
        int width;
    } folders[] = {{"padded", "%1.png", 2}, {"unpadded", "%1.png", 0}, {"named", "view-%1.png", 0}};
    QByteArray paddedPrint;
    for (const auto& f : folders) {
        SCOPED_TRACE(f.folder);
        QDir(m_dir.path()).mkpath(f.folder);
        // Every number gives its own colour, from (20, 235, 53) for 1 to (240, 15, 124) for 12, so
        // views taken in another order change the print. Sorted as text, 10, 11 and 12 would come
        // before 2.
        for (int number = 1; number <= 12; ++number)
            writeView(path(f.folder) + "/" + QString(f.pattern).arg(number, f.width, 10, QChar('0')),
                      qRgb(number * 20, 255 - number * 20, number * 53 % 256));
        auto options = validOptions();
        options["-i"] = {path(f.folder)};
        options["-o"] = {path(QString("out/%1.png").arg(f.folder))};
        options["--hr"] = {"240"}; // twelve columns under each lens, one per view
        const RunResult result = runInterlacer(flatten(options));
        ASSERT_EQ(result.exitCode, 0) << result.errorText.toStdString();
        QFile print(path(QString("out/%1.png").arg(f.folder)));
        ASSERT_TRUE(print.open(QIODevice::ReadOnly));
        const QByteArray bytes = print.readAll();
        // An empty paddedPrint marks the first round below, so an empty file must not get that
        // far.
        ASSERT_FALSE(bytes.isEmpty());
        if (paddedPrint.isEmpty())
            paddedPrint = bytes;
        else
            EXPECT_TRUE(bytes == paddedPrint) << "another print than the padded names'";
    }
}

// A print whose views are in a space other than sRGB names it on a line of
// its own after the parameters, and carries it; an untagged one says nothing.
TEST_F(InterlaceCommandTest, APrintNotInSrgbNamesItsColourSpaceAfterTheParameters) {
    // The profile in icc is used twice: written into the views, and expected back in the print. An
    // empty one stands for views without a profile.
    const struct {
        const char* folder;
        QByteArray icc;
        QString line; // empty: none
    } cases[] = {
        {"adobe", ColourCharts::profile(ColourCharts::Space::AdobeRgb), "Colour space: Adobe RGB (1998)"},
        {"untagged", {}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.folder);
        QDir(m_dir.path()).mkpath(c.folder);
        const ColourCharts::Raster chart = ColourCharts::chart(c.icc, 2);
        for (const char* name : {"a.jpg", "b.jpg"})
            ASSERT_TRUE(ColourCharts::write(path(c.folder) + "/" + name, chart, c.icc));
        auto options = validOptions();
        options["-i"] = {path(c.folder)};
        options["-o"] = {path(QString("%1.png").arg(c.folder))};
        const RunResult result = runInterlacer(flatten(options));
        ASSERT_EQ(result.exitCode, 0) << result.errorText.toStdString();
        const QStringList lines = result.errorText.split('\n');
        // Finds the line that closes the list of parameters. Without a match the index is -1,
        // which the next check stops, since any position would count as later than that.
        const qsizetype last = lines.indexOf(QRegularExpression("^  subdivisions: \\d+$"));
        ASSERT_GE(last, 0) << result.errorText.toStdString();
        // Collects every line that starts this way, so a name printed twice fails the comparison
        // with a list of one.
        const QStringList named = lines.filter(QRegularExpression("^Colour space"));
        if (c.line.isEmpty()) {
            EXPECT_TRUE(named.isEmpty()) << result.errorText.toStdString();
        } else {
            EXPECT_EQ(named, QStringList{c.line});
            EXPECT_GT(lines.indexOf(c.line), last) << result.errorText.toStdString();
        }
        // Compared byte for byte with the views' profile; for the untagged views the print must
        // not have gained one.
        EXPECT_EQ(ColourCharts::embeddedProfile(path(QString("%1.png").arg(c.folder))), c.icc);
    }
}

// A print through the command line keeps its views' levels at every
// transition speed: twelve copies of one view, printed at the view's own size
// (each column reads the view column under it), give that view byte for
// byte, and white views give paper white. Speed 10 is the all-or-nothing
// step; at 40 lpi and 600 ppi some print points lie exactly between two
// views (columns 297 and 302 of every 15), and must still take one of them.
TEST_F(InterlaceCommandTest, APrintOfEqualViewsIsThatView) {
    const QSize size(600, 16); // one inch at 600 ppi, the views' height without stretching
    // Red changes by 7 from one column to the next, so a print that reads a neighbouring view
    // column differs at every point. The sine keeps green between 28 and 228, within the range of
    // a byte.
    QImage photo(size, QImage::Format_RGB32);
    for (int y = 0; y < size.height(); ++y) {
        for (int x = 0; x < size.width(); ++x)
            photo.setPixel(x, y,
                           qRgb((x * 7 + y * 3) % 256, int(128 + 100 * std::sin(x * 0.3 + y * 0.7)),
                                (x * y + 40) % 256));
    }
    QImage white(size, QImage::Format_RGB32);
    white.fill(qRgb(255, 255, 255));
    // The view is held by reference, so both images have to outlive this array, as they do here.
    const struct {
        const char* folder;
        const QImage& view;
    } kinds[] = {{"photo", photo}, {"white", white}};
    for (const auto& kind : kinds) {
        QDir(m_dir.path()).mkpath(kind.folder);
        for (int v = 0; v < 12; ++v)
            ASSERT_TRUE(
                kind.view.save(path(QString("%1/v%2.png").arg(kind.folder).arg(v, 2, 10, QChar('0')))));
        // Speeds 0 and 10 are the two ends, with weights 1 and 0. 9.999999 gives a weight of about
        // 0.0000001, a blend so narrow that it lies right beside the step without being one.
        for (const char* speed : {"0", "5", "10", "9.999999"}) {
            SCOPED_TRACE(QString("%1 views at --ts %2").arg(kind.folder, speed).toStdString());
            auto options = validOptions();
            options["-i"] = {path(kind.folder)};
            options["-o"] = {path(QString("%1-%2.png").arg(kind.folder, speed))};
            options["--ts"] = {speed};
            // 600 / 40 = 15 columns under each lens for 12 views, or 1.25 columns a view, so the
            // borders between views do not fall evenly on the columns. At a width of 1 inch the
            // print has 600 columns, one for each column of the view.
            options["--op"] = {"40"};
            options["--hr"] = {"600"};
            options["--vr"] = {"600"};
            const RunResult result = runInterlacer(flatten(options));
            ASSERT_EQ(result.exitCode, 0) << result.errorText.toStdString();
            const QImage print = QImage(path(QString("%1-%2.png").arg(kind.folder, speed)))
                                     .convertToFormat(QImage::Format_RGB32);
            // The sizes must agree before the pixels are read, since pixel() is given positions
            // taken from the view.
            ASSERT_EQ(print.size(), size);
            int differing = 0;
            for (int y = 0; y < size.height(); ++y) {
                for (int x = 0; x < size.width(); ++x) {
                    // The counter goes up just when the pixels differ, because && does not
                    // evaluate its right side otherwise. It counts every difference but reports
                    // the first three, so a wholly wrong print does not add 9600 messages.
                    if (print.pixel(x, y) != kind.view.pixel(x, y) && ++differing <= 3)
                        ADD_FAILURE() << "pixel " << x << "," << y << ": " << std::hex << print.pixel(x, y)
                                      << " instead of " << kind.view.pixel(x, y);
                }
            }
            EXPECT_EQ(differing, 0);
        }
    }
}
