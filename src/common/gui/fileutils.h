#pragma once

#include <QFileDialog>
#include <QString>
#include <QStringList>

#include <functional>

class QWidget;

// File and folder choices of the whole program, always in Qt's own dialog with the program's file
// icons. The file dialogs start in the folder remembered under a settings key and remember the
// folder of the last choice there; the folder chooser leaves that to its callers. GUI thread only.
class FileUtils final {
public:
    using Customization = std::function<void(QFileDialog*)>;

    class SaveCancelDialog;

    // Adds the chosen filter's extension to a name that has none of the filter's extensions and asks
    // before replacing an existing file, showing the dialog again when the user declines.
    // Returns the chosen path, or "" when cancelled.
    static QString getSaveFile(QWidget* parent, const QString& caption, const QString& settingsFile,
                               const QString& settingsKey, const QString& filter,
                               const QString& fileName = {}, Customization customization = {});
    // Returns the chosen existing file, or "" when cancelled.
    static QString getOpenFile(QWidget* parent, const QString& caption, const QString& settingsFile,
                               const QString& settingsKey, const QString& filter,
                               Customization customization = {});
    // Returns the chosen files whose names end with one of the filter's extensions, in the order
    // chosen; other files are dropped silently. The dialog lists a folder in view name order
    // (ViewNameOrder), whatever the locale: files chosen together come in that order, files picked
    // one by one in the order they were picked.
    static QStringList getOpenFiles(QWidget* parent, const QString& caption, const QString& settingsFile,
                                    const QString& settingsKey, const QString& filter,
                                    Customization customization = {});
    // Returns the chosen folder, or "" when cancelled. Reads and writes no setting.
    static QString getOpenFolder(QWidget* parent, const QString& caption, const QString& startFolder,
                                 Customization customization = {});

    // A customization that leaves a folder chooser with only the path selector, the folder view
    // and the buttons, names the accept button with the text (when given), then calls next (when set).
    static Customization createCleanFolderDialogCustomization(const QString& text, Customization next = {});
};

// A save dialog whose default suffix follows the name filter the user selects. The suffix is kept
// apart from QFileDialog::defaultSuffix, which Qt would add to every name without a dot: getSaveFile
// adds it only to names that end with none of the filter's extensions.
class FileUtils::SaveCancelDialog final : public QFileDialog {
    Q_OBJECT
public:
    SaveCancelDialog(QWidget* parent, const QString& caption, const QString& folder, const QString& filter);
    ~SaveCancelDialog() override;

    QString saveSuffix() const { return m_saveSuffix; }
    void setSaveSuffix(const QString& suffix) { m_saveSuffix = suffix; }

private:
    QString m_saveSuffix;
};
