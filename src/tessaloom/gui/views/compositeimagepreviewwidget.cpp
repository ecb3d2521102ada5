#include "tessaloom/gui/views/compositeimagepreviewwidget.h"

#include "tessaloom/gui/views/imagepreviewwidget.h"
#include "tessaloom/gui/views/imagewidgetplugin.h"

#include <QStackedLayout>
#include <QToolBar>
#include <QVBoxLayout>

CompositeImagePreviewWidget::CompositeImagePreviewWidget(ImagePreviewWidget* firstPreview,
                                                         ImagePreviewWidget* secondPreview, QWidget* parent)
    : DualImagePreviewWidget(firstPreview, secondPreview, parent) {
    createComponents();
    createToolbars();
}

CompositeImagePreviewWidget::~CompositeImagePreviewWidget() = default;

void CompositeImagePreviewWidget::setPreviewMode(PreviewMode mode) {
    if (mode == m_previewMode)
        return;
    m_previewMode = mode;
    ImagePreviewWidget* shown = currentPreview();
    m_stackedLayout->setCurrentWidget(shown);
    shown->updateView();
    emit previewModeChanged(mode);
}

ImagePreviewWidget* CompositeImagePreviewWidget::currentPreview() const {
    return m_previewMode == FIRST ? m_firstPreview : m_secondPreview;
}

void CompositeImagePreviewWidget::createComponents() {
    // Both previews stay laid out; the filled background of the one on top hides the other.
    setAutoFillBackground(true);
    m_firstPreview->setAutoFillBackground(true);
    m_secondPreview->setAutoFillBackground(true);
    m_stackedLayout = new QStackedLayout();
    m_stackedLayout->addWidget(m_secondPreview);
    m_stackedLayout->addWidget(m_firstPreview);
    m_stackedLayout->setCurrentWidget(m_firstPreview);
    m_stackedLayout->setStackingMode(QStackedLayout::StackAll);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addLayout(m_stackedLayout);
    setLayout(layout);
}

void CompositeImagePreviewWidget::createToolbars() {
    for (ImagePreviewWidget* preview : {m_firstPreview, m_secondPreview}) {
        QToolBar* toolBar = preview->addToolBar();
        toolBar->setFocusPolicy(Qt::StrongFocus);
        toolBar->addActions(zoomActions());
        if (const QList<QAction*> extra = preview->actions(); !extra.isEmpty()) {
            toolBar->addSeparator();
            toolBar->addActions(extra);
        }
    }
    QToolBar* secondToolBar = m_secondPreview->addToolBar();
    for (ImageWidgetPlugin* plugin : m_secondPreview->getPlugins()) {
        if (const QList<QAction*> toolActions = plugin->getActions(); !toolActions.isEmpty()) {
            secondToolBar->addSeparator();
            secondToolBar->addActions(toolActions);
        }
    }
}
