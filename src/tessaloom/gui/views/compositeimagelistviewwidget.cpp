#include "tessaloom/gui/views/compositeimagelistviewwidget.h"

#include "tessaloom/gui/views/anaglyphlistview.h"
#include "tessaloom/gui/views/borderlayoutwidget.h"
#include "tessaloom/gui/views/markedscrollbar.h"
#include "tessaloom/gui/views/thumblistview.h"

#include <QIcon>
#include <QMenu>
#include <QStackedLayout>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

const char* const NO_MENU_INDICATOR = "QToolButton::menu-indicator { image: none; }";

QToolBar* verticalToolBar(QWidget* parent) {
    auto* toolBar = new QToolBar(parent);
    toolBar->setFocusPolicy(Qt::StrongFocus);
    toolBar->setOrientation(Qt::Vertical);
    return toolBar;
}

QToolButton* menuButton(QWidget* parent, QMenu* menu) {
    auto* button = new QToolButton(parent);
    button->setIcon(QIcon::fromTheme("hamburger-menu"));
    button->setToolTip(CompositeImageListViewWidget::tr("Other..."));
    button->setMenu(menu);
    button->setPopupMode(QToolButton::InstantPopup);
    button->setStyleSheet(NO_MENU_INDICATOR);
    return button;
}

} // namespace

CompositeImageListViewWidget::CompositeImageListViewWidget(ThumbListView* thumbListView,
                                                           AnaglyphListView* anaglyphListView,
                                                           QList<QAction*> menuActions,
                                                           QList<QAction*> toolbarActions, QWidget* parent)
    : QWidget(parent)
    , m_thumbListView(thumbListView)
    , m_anaglyphListView(anaglyphListView)
    , m_menuActions(std::move(menuActions)) {
    createComponents(toolbarActions);
    connect(m_thumbListView->horizontalScrollBar(), &QScrollBar::valueChanged,
            m_anaglyphListView->horizontalScrollBar(), &QScrollBar::setValue);
    connect(m_anaglyphListView->horizontalScrollBar(), &QScrollBar::valueChanged,
            m_thumbListView->horizontalScrollBar(), &QScrollBar::setValue);
}

CompositeImageListViewWidget::~CompositeImageListViewWidget() = default;

void CompositeImageListViewWidget::createComponents(const QList<QAction*>& toolbarActions) {
    m_thumbnailPanel = new BorderLayoutWidget(this);
    m_thumbnailPanel->addWidget(m_thumbListView, BorderLayoutWidget::Center);
    QToolBar* thumbnailLeft = verticalToolBar(this);
    thumbnailLeft->addActions(toolbarActions);
    m_thumbnailPanel->addWidget(thumbnailLeft, BorderLayoutWidget::Left);

    m_anaglyphPanel = new BorderLayoutWidget(this);
    m_anaglyphPanel->addWidget(m_anaglyphListView, BorderLayoutWidget::Center);
    QToolBar* anaglyphLeft = verticalToolBar(this);
    anaglyphLeft->addActions(toolbarActions);
    m_anaglyphPanel->addWidget(anaglyphLeft, BorderLayoutWidget::Left);

    m_thumbnailMenu = new QMenu(this);
    m_thumbnailMenu->addActions(m_menuActions);
    if (!m_menuActions.isEmpty())
        m_thumbnailMenu->addSeparator();
    m_thumbnailMenu->addAction(m_thumbListView->reverseAction());
    m_thumbnailMenu->addSeparator();
    m_thumbnailMenu->addAction(m_thumbListView->enableSelectedAction());
    m_thumbnailMenu->addAction(m_thumbListView->enableAllAction());
    m_thumbnailMenu->addSeparator();
    m_thumbnailMenu->addAction(m_thumbListView->disableSelectedAction());
    m_thumbnailMenu->addAction(m_thumbListView->disableAllAction());
    m_thumbnailMenu->addAction(m_thumbListView->disableOddImagesAction());
    m_thumbnailMenu->addAction(m_thumbListView->disableEvenImagesAction());
    m_thumbnailMenu->addSeparator();
    m_thumbnailMenu->addAction(m_thumbListView->deleteSelectedAction());
    m_thumbnailMenu->addAction(m_thumbListView->deleteAllAction());

    m_thumbnailMenuButton = menuButton(this, m_thumbnailMenu);
    QToolBar* thumbnailRight = verticalToolBar(this);
    thumbnailRight->setStyleSheet(NO_MENU_INDICATOR);
    thumbnailRight->addWidget(m_thumbnailMenuButton);
    thumbnailRight->addAction(m_thumbListView->trimAction());
    thumbnailRight->addAction(m_thumbListView->extendAction());
    m_thumbnailPanel->addWidget(thumbnailRight, BorderLayoutWidget::Right);

    m_anaglyphMenu = new QMenu(this);
    m_anaglyphMenu->addActions(m_menuActions);
    if (!m_menuActions.isEmpty())
        m_anaglyphMenu->addSeparator();
    m_anaglyphMenu->addAction(m_anaglyphListView->reverseAction());

    m_anaglyphMenuButton = menuButton(this, m_anaglyphMenu);
    m_anaglyphMenuButton->setArrowType(Qt::NoArrow);
    QToolBar* anaglyphRight = verticalToolBar(this);
    anaglyphRight->addWidget(m_anaglyphMenuButton);
    // Both strips share one list model, so these trim and extend the same sequence.
    anaglyphRight->addAction(m_thumbListView->trimAction());
    anaglyphRight->addAction(m_thumbListView->extendAction());
    m_anaglyphPanel->addWidget(anaglyphRight, BorderLayoutWidget::Right);

    m_stack = new QStackedLayout();
    m_stack->addWidget(m_anaglyphPanel);
    m_stack->addWidget(m_thumbnailPanel);
    m_stack->setStackingMode(QStackedLayout::StackAll);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addLayout(m_stack);
    setLayout(layout);
    m_stack->setCurrentWidget(m_thumbnailPanel);
}

QWidget* CompositeImageListViewWidget::currentPanel() const { return m_stack->currentWidget(); }

void CompositeImageListViewWidget::setPreviewMode(const PreviewMode& mode) {
    if (mode == m_previewMode)
        return;
    m_previewMode = mode;
    if (mode == FIRST)
        m_stack->setCurrentWidget(m_thumbnailPanel);
    else if (mode == SECOND)
        m_stack->setCurrentWidget(m_anaglyphPanel);
    emit previewModeChanged(mode);
}
