#pragma once

#include "tessaloom/gui/views/anaglyphimagecontainer.h"
#include "tessaloom/gui/views/anaglyphimagepreviewmode.h"
#include "tessaloom/gui/views/imagepreviewwidget.h"

#include <QByteArray>
#include <QFutureWatcher>
#include <QImage>

// The preview of two views combined for red-cyan glasses, or laid over each
// other. Decoding and combining run on the global thread pool, one run at a
// time; inputs given during a run are combined by exactly one further run.
// Members are touched on the GUI thread only.
class AnaglyphImagePreviewWidget final : public ImagePreviewWidget, public AnaglyphImageContainer {
    Q_OBJECT
public:
    explicit AnaglyphImagePreviewWidget(QWidget* parent = nullptr);
    ~AnaglyphImagePreviewWidget() override;

    void setLeftImageBlob(const QByteArray& blob) override;
    void setRightImageBlob(const QByteArray& blob) override;
    void reset() override;
    QList<QAction*> actions() const override;

    void setAnaglyphPreviewMode(const AnaglyphImagePreviewMode& mode);
    AnaglyphImagePreviewMode anaglyphPreviewMode() const { return m_mode; }
    QAction* grayAction() const { return m_grayAction; }
    QAction* colorAction() const { return m_colorAction; }
    QAction* overlappedAction() const { return m_overlappedAction; }
    // True while a combination runs.
    bool isGenerating() const { return m_watcher.isRunning(); }

    // Pure: what the pool runs, on its own copies of the inputs. A right view of another size is
    // stretched onto the left one's; a missing or undecodable view leaves the other paired with itself.
    static QImage generateAnaglyh(const QByteArray& leftBlob, const QByteArray& rightBlob,
                                  AnaglyphImagePreviewMode mode);

signals:
    // A finished combination has been shown.
    void anaglyphShown();

private:
    void generateImage();
    void imageGenerated();
    void createActions();
    void selectMode(AnaglyphImagePreviewMode mode);

    QAction* m_grayAction = nullptr;
    QAction* m_colorAction = nullptr;
    QAction* m_overlappedAction = nullptr;
    QList<QAction*> m_actionList;
    QByteArray m_leftImageBlob;
    QByteArray m_rightImageBlob;
    AnaglyphImagePreviewMode m_mode = BALANCED;
    QFutureWatcher<QImage> m_watcher;
    bool m_updateRequired = false;
};
