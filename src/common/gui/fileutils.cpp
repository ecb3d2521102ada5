#include "common/gui/fileutils.h"

#include "common/gui/fileiconprovider.h"
#include "common/gui/simplemessagebox.h"
#include "common/gui/viewnamesortmodel.h"
#include "common/sessionsettings.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpression>

namespace {

// "*.ext" patterns of a name filter; built once, only read afterwards.
const QRegularExpression& extensionPattern() {
    static const QRegularExpression pattern(QStringLiteral("\\*\\.([A-Za-z0-9]+)"));
    return pattern;
}

QStringList extractExtensions(const QString& filter) {
    QStringList extensions;
    for (const QRegularExpressionMatch& match : extensionPattern().globalMatch(filter))
        extensions.append(match.captured(1));
    return extensions;
}

QString rememberedFolder(const QString& settingsFile, const QString& settingsKey) {
    const QString folder = SessionSettings(settingsFile).value(settingsKey).toString();
    return QFileInfo::exists(folder) ? folder : QDir::homePath();
}

void rememberFolderOf(const QString& path, const QString& settingsFile, const QString& settingsKey) {
    SessionSettings settings(settingsFile);
    settings.setValue(settingsKey, QFileInfo(path).absolutePath());
}

bool endsWithOneOf(const QString& path, const QStringList& extensions) {
    return std::ranges::any_of(
        extensions, [&path](const QString& ext) { return path.endsWith(ext, Qt::CaseInsensitive); });
}

bool nameMatchesOneOf(const QString& path, const QStringList& extensions) {
    const QString name = QFileInfo(path).fileName();
    return std::ranges::any_of(extensions, [&name](const QString& ext) {
        const QString pattern = QRegularExpression::wildcardToRegularExpression("*." + ext);
        return QRegularExpression(pattern, QRegularExpression::CaseInsensitiveOption).match(name).hasMatch();
    });
}

void prepare(QFileDialog& dialog, QFileIconProvider& icons, const FileUtils::Customization& customization) {
    dialog.setIconProvider(&icons);
    if (customization)
        customization(&dialog);
}

QString firstSelected(const QFileDialog& dialog) {
    const QStringList files = dialog.selectedFiles();
    return files.isEmpty() ? QString() : files.first();
}

template <typename Widget> QList<Widget*> descendants(QFileDialog* dialog) {
    return dialog->findChildren<Widget*>(QString(), Qt::FindChildrenRecursively);
}

} // namespace

FileUtils::SaveCancelDialog::SaveCancelDialog(QWidget* parent, const QString& caption, const QString& folder,
                                              const QString& filter)
    : QFileDialog(parent, caption, folder, filter) {
    setOptions(QFileDialog::DontConfirmOverwrite | QFileDialog::DontUseNativeDialog);
    setAcceptMode(QFileDialog::AcceptSave);
    connect(this, &QFileDialog::filterSelected, this, [this](const QString& selected) {
        const QStringList extensions = extractExtensions(selected);
        if (!extensions.isEmpty())
            setSaveSuffix(extensions.first());
    });
}

FileUtils::SaveCancelDialog::~SaveCancelDialog() = default;

QString FileUtils::getSaveFile(QWidget* parent, const QString& caption, const QString& settingsFile,
                               const QString& settingsKey, const QString& filter, const QString& fileName,
                               Customization customization) {
    FileIconProvider icons; // outlives the dialog that uses it
    SaveCancelDialog dialog(parent, caption, rememberedFolder(settingsFile, settingsKey), filter);
    dialog.selectFile(fileName);
    const QStringList extensions = extractExtensions(filter);
    if (!extensions.isEmpty())
        dialog.setSaveSuffix(extensions.first());
    prepare(dialog, icons, customization);

    for (;;) {
        if (dialog.exec() != QDialog::Accepted)
            return {};
        QString path = firstSelected(dialog);
        if (path.isEmpty())
            return {};
        // Without extensions in the filter there is no suffix to add, and "name." would be wrong.
        if (!endsWithOneOf(path, extensions) && !dialog.saveSuffix().isEmpty())
            path += '.' + dialog.saveSuffix();
        if (QFileInfo::exists(path)) {
            const QString question =
                QObject::tr("The file \"%1\" already exists.\nDo you want to replace it?")
                    .arg(QFileInfo(path).fileName());
            if (SimpleMessageBox::question(parent, QObject::tr("Confirm Save"), question,
                                           QMessageBox::Yes | QMessageBox::No,
                                           QMessageBox::No) != QMessageBox::Yes)
                continue;
        }
        rememberFolderOf(path, settingsFile, settingsKey);
        return path;
    }
}

QString FileUtils::getOpenFile(QWidget* parent, const QString& caption, const QString& settingsFile,
                               const QString& settingsKey, const QString& filter,
                               Customization customization) {
    FileIconProvider icons; // outlives the dialog that uses it
    QFileDialog dialog(parent, caption, rememberedFolder(settingsFile, settingsKey), filter);
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::ExistingFile);
    prepare(dialog, icons, customization);
    if (dialog.exec() != QDialog::Accepted)
        return {};
    const QString path = firstSelected(dialog);
    if (!path.isEmpty())
        rememberFolderOf(path, settingsFile, settingsKey);
    return path;
}

QStringList FileUtils::getOpenFiles(QWidget* parent, const QString& caption, const QString& settingsFile,
                                    const QString& settingsKey, const QString& filter,
                                    Customization customization) {
    FileIconProvider icons; // outlives the dialog that uses it
    QFileDialog dialog(parent, caption, rememberedFolder(settingsFile, settingsKey), filter);
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::ExistingFiles);
    // Files chosen together come in the order of the listing: the order the program lists views in.
    auto* listing = new ViewNameSortModel(&dialog);
    dialog.setProxyModel(listing);
    listing->sort(0, Qt::AscendingOrder);
    prepare(dialog, icons, customization);
    if (dialog.exec() != QDialog::Accepted)
        return {};
    const QStringList selected = dialog.selectedFiles();
    if (!selected.isEmpty())
        rememberFolderOf(selected.first(), settingsFile, settingsKey);
    const QStringList extensions = extractExtensions(filter);
    QStringList kept;
    for (const QString& path : selected)
        if (nameMatchesOneOf(path, extensions))
            kept.append(path);
    return kept;
}

QString FileUtils::getOpenFolder(QWidget* parent, const QString& caption, const QString& startFolder,
                                 Customization customization) {
    FileIconProvider icons; // outlives the dialog that uses it
    QFileDialog dialog(parent, caption, startFolder, QString());
    dialog.setFileMode(QFileDialog::Directory);
    dialog.setOptions(QFileDialog::DontResolveSymlinks | QFileDialog::DontUseNativeDialog |
                      QFileDialog::HideNameFilterDetails);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    prepare(dialog, icons, customization);
    if (dialog.exec() != QDialog::Accepted)
        return {};
    return firstSelected(dialog);
}

FileUtils::Customization FileUtils::createCleanFolderDialogCustomization(const QString& text,
                                                                         Customization next) {
    return [text, next](QFileDialog* dialog) {
        for (QLineEdit* edit : descendants<QLineEdit>(dialog))
            edit->hide();
        static const QStringList fileWords{"directory", "folder", "file", "type"};
        for (QLabel* label : descendants<QLabel>(dialog))
            if (std::ranges::any_of(fileWords, [label](const QString& word) {
                    return label->text().contains(word, Qt::CaseInsensitive);
                }))
                label->hide();
        const QList<QComboBox*> combos = descendants<QComboBox>(dialog);
        for (qsizetype i = 1; i < combos.size(); ++i)
            combos[i]->hide();
        for (QDialogButtonBox* buttons : descendants<QDialogButtonBox>(dialog))
            buttons->setOrientation(Qt::Horizontal);
        // The accept button names what the chosen folder is for.
        if (!text.isEmpty())
            dialog->setLabelText(QFileDialog::Accept, text);
        if (next)
            next(dialog);
    };
}
