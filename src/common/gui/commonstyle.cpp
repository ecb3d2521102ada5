#include "common/gui/commonstyle.h"

#include <QIcon>
#include <QStyleFactory>

CommonStyle::CommonStyle()
    : QProxyStyle(QStyleFactory::create(QStringLiteral("Fusion"))) {}

CommonStyle::~CommonStyle() = default;

QString CommonStyle::themeIconName(StandardPixmap standardIcon) {
    switch (standardIcon) {
    case SP_MessageBoxInformation: return QStringLiteral("dialog-information");
    case SP_MessageBoxWarning: return QStringLiteral("dialog-warning");
    case SP_MessageBoxCritical: return QStringLiteral("dialog-error");
    case SP_MessageBoxQuestion: return QStringLiteral("dialog-question");
    case SP_DesktopIcon: return QStringLiteral("user-desktop");
    case SP_TrashIcon: return QStringLiteral("edit-delete");
    case SP_ComputerIcon: return QStringLiteral("computer");
    case SP_DriveFDIcon: return QStringLiteral("media-floppy");
    case SP_DriveHDIcon: return QStringLiteral("drive-harddisk");
    case SP_FileIcon: return QStringLiteral("document");
    case SP_ToolBarHorizontalExtensionButton: return QStringLiteral("menu-expand");
    case SP_ToolBarVerticalExtensionButton: return QStringLiteral("menu-collapse");
    case SP_FileDialogToParent: return QStringLiteral("go-up");
    case SP_FileDialogNewFolder: return QStringLiteral("folder-new");
    case SP_FileDialogDetailedView: return QStringLiteral("file-dialog-detailed-view");
    case SP_FileDialogListView: return QStringLiteral("file-dialog-list-view");
    case SP_DirIcon: return QStringLiteral("folder");
    case SP_DialogOkButton: return QStringLiteral("dialog-ok");
    case SP_DialogCancelButton: return QStringLiteral("dialog-cancel");
    case SP_DialogOpenButton: return QStringLiteral("document-open");
    case SP_DialogSaveButton: return QStringLiteral("document-save");
    case SP_DialogCloseButton: return QStringLiteral("dialog-close");
    case SP_DialogApplyButton: return QStringLiteral("dialog-apply");
    // The reset button shares the save icon.
    case SP_DialogResetButton: return QStringLiteral("document-save");
    case SP_DialogYesButton: return QStringLiteral("dialog-yes");
    case SP_DialogNoButton: return QStringLiteral("dialog-no");
    case SP_ArrowUp: return QStringLiteral("go-up");
    case SP_ArrowDown: return QStringLiteral("go-down");
    case SP_ArrowLeft: return QStringLiteral("go-previous");
    case SP_ArrowRight: return QStringLiteral("go-next");
    case SP_ArrowBack: return QStringLiteral("go-previous");
    case SP_ArrowForward: return QStringLiteral("go-next");
    case SP_DirHomeIcon: return QStringLiteral("user-home");
    default: return {};
    }
}

QIcon CommonStyle::standardIcon(StandardPixmap standardIcon, const QStyleOption* option,
                                const QWidget* widget) const {
    const QString name = themeIconName(standardIcon);
    if (name.isEmpty())
        return QProxyStyle::standardIcon(standardIcon, option, widget);
    return QIcon::fromTheme(name);
}
